#pragma once
// Hands functions from background threads to the UI thread, for as long as the receiving
// object lives. The receiver closes the gate as it goes; a function posted before that
// and not yet run is dropped together with the receiver, and later posts are ignored, so
// no posted function ever touches a widget that is gone.

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace kv::ui {

class PostGate {
  public:
    explicit PostGate(QObject* receiver) : receiver_(receiver) {}

    // Queues `fn` to run on the receiver's thread; ignored once the gate is closed.
    void post(std::function<void()> fn);

    // Called by the receiver before it is destroyed (on its own thread).
    void close();

  private:
    std::mutex mu_;
    QObject* receiver_;
};

}  // namespace kv::ui
