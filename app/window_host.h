// The window's adapters for the command layer: where a command's progress,
// messages and image work go, and what the window does when a command changes
// the enabling or the picture (app/main_window.h's TForm1 holds one of each).
#pragma once

#include <QElapsedTimer>
#include <optional>
#include <string>

#include "app/user_interface.h"
#include "document/progress.h"
#include "imageio/image_support.h"
#include "session/command_host.h"

class QProgressBar;

namespace mz {

// Mirrors the progress of a command onto the window's progress bar. Commands
// run on the interface thread, so the bar is repainted at once, but not more
// often than every few milliseconds; flush() shows the latest state.
class BarProgress : public Progress {
public:
    void attach(QProgressBar* bar) { bar_ = bar; }
    void flush();

protected:
    void changed() override;

private:
    QProgressBar* bar_ = nullptr;
    QElapsedTimer sinceRepaint_;
};

// Messages of the core (e.g. "chyba 201") go to the window's message boxes.
class WindowMessages : public MessageSink {
public:
    explicit WindowMessages(UserInterface& ui) : ui_(ui) {}
    void showMessage(const std::string& text) override { ui_.showMessage(QString::fromStdString(text)); }
    void report(const Message& message) override;

private:
    UserInterface& ui_;
};

// Images are opened at the threshold the user picks in the threshold dialog.
class WindowImageSupport : public QtImageSupport {
public:
    explicit WindowImageSupport(UserInterface& ui) : ui_(ui) {}

protected:
    std::optional<ThresholdChoice> chooseThreshold(const QImage& image) override;

private:
    UserInterface& ui_;
};

class TForm1;

// The window as the command layer sees it: the progress bar, the message
// boxes, the enabling of the controls and the redraws of the view.
class WindowCommandHost : public CommandHost {
public:
    explicit WindowCommandHost(TForm1& form) : form_(form) {}
    Progress& progress() override;
    ImageSupport& images() override;
    void showMessage(const std::string& text) override;
    void report(const Message& message) override;
    void enablingChanged() override;
    void rasterOpened() override;
    void viewChanged(Command command) override;

private:
    TForm1& form_;
};

}  // namespace mz
