#include "ui/ui_post.h"

#include <QMetaObject>

namespace kv::ui {

void PostGate::post(std::function<void()> fn) {
    // Posting under the lock: close() cannot complete, and so the receiver cannot start
    // to go away, while an event for it is being queued.
    std::lock_guard lock(mu_);
    if (receiver_ != nullptr) {
        QMetaObject::invokeMethod(receiver_, std::move(fn), Qt::QueuedConnection);
    }
}

void PostGate::close() {
    std::lock_guard lock(mu_);
    receiver_ = nullptr;
}

}  // namespace kv::ui
