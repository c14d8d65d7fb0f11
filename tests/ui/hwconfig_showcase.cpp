// Opens the configuration window over the stand-in inventories of the tests (a hybrid
// processor, two modules, an NVMe disk with SMART data and volumes, a wired and a
// wireless adapter), for looking at every kind of card: hwconfig_showcase [en|cs]
// Needs no network; ends when the window is closed.

#include <QApplication>

#include "fake_inventories.h"
#include "logging/logger.h"
#include "ui/hwconfig_window.h"

namespace {

class DropSink final : public kv::logging::Sink {
  public:
    void write(std::string_view) override {}
    void close() override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto logger =
        std::make_shared<kv::logging::Logger>(kv::logging::Config{}, std::make_unique<DropSink>());
    const std::string lang = argc > 1 ? argv[1] : "en";
    kv::ui::showHardwareConfigWindow(lang, logger,
                                     std::make_shared<kv::services::testing::FakeInventories>());
    const int status = QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
