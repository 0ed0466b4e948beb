#include "app/window_host.h"

#include <QProgressBar>
#include <algorithm>

#include "app/language.h"
#include "app/main_window.h"
#include "app/review.h"
#include "app/threshold_dialog.h"
#include "imageio/image_import.h"

namespace mz {

namespace {

// The view's size right after a file is read, before the window is laid out.
constexpr int kOpenViewSize = 200;
// The progress bar is repainted at most this often while a command runs.
constexpr qint64 kProgressRepaintMs = 30;

}  // namespace

void BarProgress::changed() {
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < kProgressRepaintMs && position() != max()) return;
    flush();
}

void BarProgress::flush() {
    if (bar_ == nullptr) return;
    // A range of 0 to 0 would turn the bar into a busy indicator; it shows empty instead.
    bar_->setRange(0, std::max(max(), 1));
    bar_->setValue(position());
    bar_->repaint();
    sinceRepaint_.start();
}

Progress& WindowCommandHost::progress() { return form_.progress_; }

ImageSupport& WindowCommandHost::images() {
    if (form_.gdalImages_) return *form_.gdalImages_;
    return form_.images_;
}

std::optional<ThresholdChoice> WindowImageSupport::chooseThreshold(const QImage& image) {
    return ui_.askThreshold(HistogramOf(image), PreviewLuminance(image));
}

void WindowCommandHost::showMessage(const std::string& text) {
    // The bar shows where the command got to before the message box holds it up.
    form_.progress_.flush();
    form_.messages_.showMessage(text);
}

void WindowMessages::report(const Message& message) { ui_.showMessage(Translated(message)); }

void WindowCommandHost::report(const Message& message) {
    form_.progress_.flush();
    form_.messages_.report(message);
}

void WindowCommandHost::enablingChanged() { form_.ApplyEnabling(); }

void WindowCommandHost::rasterOpened() {
    const int width = form_.session.theMap.width;
    const int height = form_.session.theMap.height;
    form_.Image1->setZoom(1.0);  // a new raster shows at 1:1
    form_.Image1->resize(std::min(kOpenViewSize, width), std::min(kOpenViewSize, height));
    form_.SetScrollMaxima(width - form_.Image1->width(), height - form_.Image1->height());
}

void WindowCommandHost::viewChanged(Command command) {
    // What open, vectorize and join make replaces the hand edits (a mending
    // by hand also reports itself as a join).
    if (!form_.inHandEdit_ && (command == Command::Open || command == Command::Vectorize || command == Command::Join)) {
        form_.editedLinks_ = form_.editedHeights_ = false;
        form_.UpdateTitle();
    }
    if (form_.review_ != nullptr && !form_.inHandEdit_) form_.review_->commandRan(command == Command::Open);
    // Open lays the window out for the new raster, which redraws; the others redraw.
    if (command == Command::Open)
        form_.FormResize();
    else
        form_.RedrawView();
}

}  // namespace mz
