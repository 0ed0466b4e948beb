// The dialog shown after an image is chosen in "Otevřít": a threshold slider
// with a live preview of the binarised image. An image in colour also gets
// the colour mode "Barva tahů": the sheet's colour classes as swatches, and
// stroke is what belongs to the colours picked (on a swatch or in the
// preview) rather than to the sheet's other colours (ink/colour_classes.h).
#pragma once

#include <QDialog>
#include <QImage>
#include <optional>
#include <vector>

#include "imageio/image_import.h"
#include "ink/colour_classes.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace mz {

class ThresholdDialog : public QDialog {
public:
    // The largest preview; the image is scaled to fit it, nearest pixel, so
    // that the preview shows the grey levels the threshold is applied to.
    static constexpr int kPreviewWidth = 560;
    static constexpr int kPreviewHeight = 420;

    // `image` as DecodeImageFile returns it. The threshold starts at Otsu's.
    explicit ThresholdDialog(const QImage& image, QWidget* parent = nullptr);
    // An image known by its luminance histogram and a Grayscale8 picture of its
    // luminance that fits the preview.
    ThresholdDialog(const LuminanceHistogram& histogram, const QImage& previewLuminance, QWidget* parent = nullptr);
    // An image in colour: also a picture of it in colour (any format; the
    // preview's size) and its colour classes, largest share first.
    ThresholdDialog(const LuminanceHistogram& histogram, const QImage& previewLuminance, const QImage& previewColour,
                    std::vector<ColourClass> classes, QWidget* parent = nullptr);

    int threshold() const;
    void setThreshold(int threshold);
    // Light strokes on a dark ground: stroke is at or above the threshold.
    bool inverted() const;
    ThresholdChoice choice() const { return {threshold(), inverted()}; }
    int otsuThreshold() const { return otsu_; }
    // Which pixels of the preview are stroke now: stroke black, background
    // white (Grayscale8). It is what the preview shows, but in the colour
    // mode, which shows the picture in colour paled and the stroke black.
    const QImage& preview() const { return preview_; }
    // The share of the whole image's pixels that are stroke now, 0 to 1 (in
    // the colour mode, of the preview's pixels).
    double strokeShare() const;

    // The colour mode: on, and the colours picked (the classes', in the
    // classes' order). Off and none for an image without colour.
    bool colourMode() const;
    void setColourMode(bool on);
    std::vector<Rgb> inks() const;
    // Picks the colour under a point of the preview label: its class
    // alone, or with `add` besides those picked (or no more, when it was).
    // Turns the colour mode on. False off the picture.
    bool pickAt(QPoint labelPoint, bool add = false);

    QSlider* slider;
    QSpinBox* spinBox;
    QPushButton* otsuButton;  // back to Otsu's threshold
    QCheckBox* invertBox;     // light strokes on a dark ground
    QLabel* previewLabel;
    QLabel* shareLabel;
    QDialogButtonBox* buttons;
    // Only for an image in colour (null otherwise): the colour mode's
    // "Barva tahů", its hint, and its swatches, one a class.
    QCheckBox* colourBox = nullptr;
    std::vector<QToolButton*> swatches;
    QLabel* colourHint = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildColour();
    void thresholdChanged(int threshold);
    void colourChanged();
    void showShare();

    LuminanceHistogram histogram_;
    std::uint64_t pixelCount_ = 0;
    int otsu_;
    QImage previewLuminance_;
    QImage preview_;
    QImage previewColour_;  // RGB32, or null
    std::vector<ColourClass> classes_;
    double colourShare_ = 0.0;
};

// A picture of `image`'s luminance that fits the preview, nearest pixel.
QImage PreviewLuminance(const QImage& image);

// Runs the dialog: the chosen threshold rule, or nothing when cancelled.
std::optional<ThresholdChoice> AskThreshold(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                            QWidget* parent);
// The same for an image in colour: the colours picked in the colour mode go
// to `inks` (and the rule returned only says that the open goes on).
std::optional<ThresholdChoice> AskStroke(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                         const QImage& previewColour, const std::vector<ColourClass>& classes,
                                         std::vector<Rgb>& inks, QWidget* parent);

}  // namespace mz
