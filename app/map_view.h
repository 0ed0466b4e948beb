// The image control of the view: shows its picture at (0, 0), unscaled, with
// the review's marks painted over it, and turns the mouse and keyboard over it
// into requests the window answers (zoom, scroll, pan, click, hover).
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

class QPainter;

namespace mz {

class ViewImage : public QWidget {
    Q_OBJECT

public:
    explicit ViewImage(QWidget* parent);
    const QImage& picture() const { return picture_; }
    void setPicture(QImage picture);

    // Screen pixels per raster pixel of the picture; 1 is the 1:1 view.
    double zoom() const { return zoom_; }
    void setZoom(double zoom) { zoom_ = zoom; }

    // Where the picture's top-left corner stands in the view: (0, 0) unless
    // the whole raster is smaller than the view and stands in its middle.
    // The overlay paints and the signals report positions from there.
    QPoint origin() const { return origin_; }
    void setOrigin(QPoint origin) { origin_ = origin; }

    // Painted over the picture (marks of the review); not part of picture().
    void setOverlay(std::function<void(QPainter&)> overlay) { overlay_ = std::move(overlay); }

signals:
    // Ctrl + wheel: zoom by `steps` (positive: closer) about `at`.
    void zoomRequested(QPoint at, double steps);
    // Wheel, Shift + wheel, or a pan drag: move the view by this many screen pixels.
    void scrollRequested(QPoint screenPixels);
    // A left click without Space held.
    void clicked(QPoint at);
    // The left button of such a click let go at `at`.
    void released(QPoint at);
    // The mouse is over `at`, or has left the view (`inside` false).
    void hovered(QPoint at, bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QImage picture_;
    double zoom_ = 1.0;
    QPoint origin_;
    std::function<void(QPainter&)> overlay_;
    bool spaceHeld_ = false;
    bool panning_ = false;
    QPoint panFrom_;
};

}  // namespace mz
