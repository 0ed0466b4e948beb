// The threshold dialog: starts at Otsu's threshold, keeps slider and spin box
// together, previews the binarised image, returns the choice or nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "app/threshold_dialog.h"

namespace mz {
namespace {

// Levels 0..255 from left to right, each in one column of 64 pixels.
QImage Ramp() {
    QImage ramp(256, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < 256; ++x) ramp.scanLine(y)[x] = static_cast<uchar>(x);
    return ramp;
}

// The number of black pixels at the left of each preview row; fails unless
// every row is black then white.
int BlackPrefix(const QImage& preview) {
    int prefix = -1;
    for (int y = 0; y < preview.height(); ++y) {
        const uchar* row = preview.constScanLine(y);
        int x = 0;
        while (x < preview.width() && row[x] == 0) ++x;
        const int black = x;
        while (x < preview.width() && row[x] == 255) ++x;
        EXPECT_EQ(x, preview.width()) << "row " << y << " is not black then white";
        if (prefix >= 0) {
            EXPECT_EQ(black, prefix) << "row " << y;
        }
        prefix = black;
    }
    return prefix;
}

TEST(ThresholdDialog, PreviewFollowsTheThreshold) {
    // Dark strokes (30) on paper (220): Otsu's threshold lies between.
    QImage scan(40, 30, QImage::Format_Grayscale8);
    scan.fill(220);
    for (int x = 5; x < 35; ++x) scan.scanLine(12)[x] = 30;
    ThresholdDialog scanDialog(scan);
    EXPECT_EQ(scanDialog.otsuThreshold(), 125);
    EXPECT_EQ(scanDialog.threshold(), 125);
    EXPECT_NEAR(scanDialog.strokeShare(), 30.0 / 1200.0, 1e-12);

    ThresholdDialog dialog(Ramp());
    // Fitted into the preview area, keeping the aspect ratio.
    EXPECT_EQ(dialog.preview().size(), QSize(ThresholdDialog::kPreviewWidth, ThresholdDialog::kPreviewWidth / 4));
    for (int t : {0, 64, 200, 255}) {
        dialog.setThreshold(t);
        EXPECT_EQ(dialog.slider->value(), t);
        EXPECT_EQ(dialog.spinBox->value(), t);
        EXPECT_NEAR(dialog.strokeShare(), t / 256.0, 1e-12);
        // Level c * 256 / width shows in preview column c, give or take the sampling.
        const double expected = t * dialog.preview().width() / 256.0;
        EXPECT_NEAR(BlackPrefix(dialog.preview()), expected, 3.0) << t;
    }

    dialog.spinBox->setValue(77);
    EXPECT_EQ(dialog.slider->value(), 77);
    EXPECT_EQ(dialog.threshold(), 77);
    dialog.slider->setValue(90);
    EXPECT_EQ(dialog.spinBox->value(), 90);
    dialog.otsuButton->click();
    EXPECT_EQ(dialog.threshold(), dialog.otsuThreshold());

    // Light strokes on a dark ground: the levels at or above the threshold.
    dialog.setThreshold(64);
    EXPECT_FALSE(dialog.inverted());
    dialog.invertBox->setChecked(true);
    EXPECT_EQ(dialog.choice().threshold, 64);
    EXPECT_TRUE(dialog.choice().invert);
    EXPECT_NEAR(dialog.strokeShare(), 192 / 256.0, 1e-12);
    const QImage inverted = dialog.preview();
    dialog.invertBox->setChecked(false);
    ASSERT_EQ(inverted.size(), dialog.preview().size());
    for (int y = 0; y < inverted.height(); ++y)
        for (int x = 0; x < inverted.width(); ++x)
            ASSERT_EQ(inverted.constScanLine(y)[x], 255 - dialog.preview().constScanLine(y)[x]) << x << " " << y;
}

TEST(ThresholdDialog, AskReturnsTheChoiceOrNothing) {
    for (const bool accept : {true, false}) {
        QTimer::singleShot(0, [accept] {
            auto* dialog = dynamic_cast<ThresholdDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->spinBox->setValue(42);
            dialog->invertBox->setChecked(true);
            dialog->buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        const std::optional<ThresholdChoice> chosen =
            AskThreshold(HistogramOf(Ramp()), PreviewLuminance(Ramp()), nullptr);
        ASSERT_EQ(chosen.has_value(), accept);
        if (accept) {
            EXPECT_EQ(chosen->threshold, 42);
            EXPECT_TRUE(chosen->invert);
        }
    }
}

}  // namespace
}  // namespace mz
