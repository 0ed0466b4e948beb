// The dialog shown after an image is chosen in "Otevřít": a threshold slider
// with a live preview of the binarised image.
#pragma once

#include <QDialog>
#include <QImage>
#include <optional>

#include "imageio/image_import.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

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

    int threshold() const;
    void setThreshold(int threshold);
    // Light strokes on a dark ground: stroke is at or above the threshold.
    bool inverted() const;
    ThresholdChoice choice() const { return {threshold(), inverted()}; }
    int otsuThreshold() const { return otsu_; }
    // What the preview shows now: stroke black, background white.
    const QImage& preview() const { return preview_; }
    // The share of the whole image's pixels that are stroke now, 0 to 1.
    double strokeShare() const;

    QSlider* slider;
    QSpinBox* spinBox;
    QPushButton* otsuButton;  // back to Otsu's threshold
    QCheckBox* invertBox;     // light strokes on a dark ground
    QLabel* previewLabel;
    QLabel* shareLabel;
    QDialogButtonBox* buttons;

private:
    void build();
    void thresholdChanged(int threshold);

    LuminanceHistogram histogram_;
    std::uint64_t pixelCount_ = 0;
    int otsu_;
    QImage previewLuminance_;
    QImage preview_;
};

// A picture of `image`'s luminance that fits the preview, nearest pixel.
QImage PreviewLuminance(const QImage& image);

// Runs the dialog: the chosen threshold rule, or nothing when cancelled.
std::optional<ThresholdChoice> AskThreshold(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                            QWidget* parent);

}  // namespace mz
