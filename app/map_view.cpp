/*
 * Paints the picture with the overlay over it and turns mouse, wheel and key events into signals.
 * Points in the signals are measured from the picture's corner, so origin_ is subtracted from
 * them, while scrollRequested carries a distance and needs no such shift. The key handlers keep
 * spaceHeld_, which turns a left press into the start of a pan; panning_ then lasts until a button
 * is released, whether or not Space is still down.
 */
#include "app/map_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace mz {

namespace {

// One notch of a wheel (120 eighths of a degree) scrolls this many screen pixels.
constexpr int kWheelNotchPixels = 60;

}  // namespace

ViewImage::ViewImage(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves just while a button is down, and hovered would stay silent
    // between clicks.
    setMouseTracking(true);
    // Clicks give the view the focus for Space-dragging; Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
}

void ViewImage::setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void ViewImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(origin_, picture_);
    // The overlay then paints in the same coordinates the signals report.
    painter.translate(origin_);
    if (overlay_) overlay_(painter);
}

void ViewImage::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ControlModifier) {
        const int notches = delta.y() != 0 ? delta.y() : delta.x();
        if (notches != 0) emit zoomRequested(event->position().toPoint() - origin_, notches / 120.0);
    } else if (mods & Qt::ShiftModifier) {
        // Some systems turn Shift + wheel into a sideways turn themselves.
        const int turn = delta.x() != 0 ? delta.x() : delta.y();
        emit scrollRequested(QPoint(-turn * kWheelNotchPixels / 120, 0));
    } else {
        // A notch of 120 gives 60 pixels. The sign turns because a wheel turned up should move the
        // view up.
        emit scrollRequested(QPoint(-delta.x() * kWheelNotchPixels / 120, -delta.y() * kWheelNotchPixels / 120));
    }
    event->accept();
}

void ViewImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_)) {
        panning_ = true;
        panFrom_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::LeftButton) {
        emit clicked(event->position().toPoint() - origin_);
    }
    event->accept();
}

void ViewImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (panning_) {
        emit scrollRequested(panFrom_ - at);
        // The next move is measured from here; otherwise the distance already scrolled would be
        // sent again.
        panFrom_ = at;
    }
    emit hovered(at - origin_, true);
}

void ViewImage::mouseReleaseEvent(QMouseEvent* event) {
    // The release that ends a pan does not emit released, as its press did not emit clicked.
    if (panning_ && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        panning_ = false;
        unsetCursor();
    } else if (event->button() == Qt::LeftButton) {
        emit released(event->position().toPoint() - origin_);
    }
}

void ViewImage::leaveEvent(QEvent*) { emit hovered(QPoint(), false); }

void ViewImage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = true;
        setCursor(Qt::OpenHandCursor);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ViewImage::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        spaceHeld_ = false;
        // During a drag the closed hand stays; mouseReleaseEvent removes it.
        if (!panning_) unsetCursor();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

}  // namespace mz
