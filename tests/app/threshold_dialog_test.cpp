// The threshold dialog: starts at Otsu's threshold, keeps slider and spin box
// together, previews the binarised image, returns the choice or nothing; for
// an image in colour, its colour mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/threshold_dialog.h"
#include "support/colour_sheet.h"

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

using test::ColourSheet;
constexpr QRgb kBrown = test::kSheetBrown;
constexpr QRgb kBlue = test::kSheetBlue;

std::vector<ColourClass> ClassesOf(const QImage& image) {
    std::vector<Rgb> sample;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            sample.push_back(Rgb{static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                 static_cast<std::uint8_t>(qBlue(c))});
        }
    return FindColourClasses(sample);
}

// The preview pictures as the window hands them over.
QImage PreviewColour(const QImage& image) {
    return image.scaled(ThresholdDialog::kPreviewWidth, ThresholdDialog::kPreviewHeight, Qt::KeepAspectRatio,
                        Qt::FastTransformation);
}

// The colour dialog of the sheet; the sheet's pixel (x, y) in its preview label.
struct SheetDialog {
    QImage sheet = ColourSheet();
    ThresholdDialog dialog{HistogramOf(sheet), PreviewLuminance(sheet), PreviewColour(sheet), ClassesOf(sheet)};
    // The sheet's pixel (x, y) in the preview, and in the label that shows it centred.
    QPoint inPreview(int x, int y) const {
        const QSize shown = dialog.preview().size();
        return {(2 * x + 1) * shown.width() / (2 * sheet.width()), (2 * y + 1) * shown.height() / (2 * sheet.height())};
    }
    QPoint at(int x, int y) const {
        const QSize shown = dialog.preview().size();
        return QPoint((ThresholdDialog::kPreviewWidth - shown.width()) / 2,
                      (ThresholdDialog::kPreviewHeight - shown.height()) / 2) +
               inPreview(x, y);
    }
    // Whether the sheet's pixel (x, y) is stroke in the preview.
    bool stroke(int x, int y) const { return dialog.preview().pixel(inPreview(x, y)) == qRgb(0, 0, 0); }
};

TEST(ThresholdDialog, ColourModeShowsTheClassesAndPicksOnThePreview) {
    SheetDialog d;
    ThresholdDialog& dialog = d.dialog;
    ASSERT_NE(dialog.colourBox, nullptr);
    EXPECT_FALSE(dialog.colourMode());
    EXPECT_TRUE(dialog.inks().empty());
    // Tint, brown and blue, each a swatch with its colour and share; the
    // softened edges are no class of their own.
    const std::vector<ColourClass> classes = ClassesOf(d.sheet);
    ASSERT_EQ(dialog.swatches.size(), 3u);
    ASSERT_EQ(classes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const QString share = QString::number(100.0 * classes[i].share, 'f', 1).replace('.', ',');
        EXPECT_EQ(dialog.swatches[i]->toolTip(), QString::fromStdString(ColourText(classes[i].colour)) +
                                                     QStringLiteral(": ") + share + QStringLiteral(" % obrázku"));
    }
    // The class of the brown.
    auto nearest = [&](QRgb c) {
        const Lab lab = LabOf(Rgb{static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                                  static_cast<std::uint8_t>(qBlue(c))});
        std::size_t best = 0;
        for (std::size_t i = 1; i < classes.size(); ++i)
            if (DeltaE(lab, classes[i].lab) < DeltaE(lab, classes[best].lab)) best = i;
        return classes[best].colour;
    };

    // A click on a brown line (the mouse, through the preview label): the
    // brown lines and their softened edges are stroke, the blue and the tint not.
    QTest::mouseClick(dialog.previewLabel, Qt::LeftButton, Qt::NoModifier, d.at(40, 21));
    EXPECT_TRUE(dialog.colourMode());
    ASSERT_EQ(dialog.inks().size(), 1u);
    EXPECT_EQ(dialog.inks()[0], nearest(kBrown));
    for (const int y : {19, 20, 22, 23, 61}) EXPECT_TRUE(d.stroke(40, y)) << y;
    for (const auto& [x, y] : {std::pair{91, 40}, {91, 5}, {40, 40}, {40, 17}}) EXPECT_FALSE(d.stroke(x, y)) << x;
    EXPECT_NEAR(dialog.strokeShare(), 2 * 5 * 130.0 / (140 * 105), 0.02);
    for (QWidget* grey : std::initializer_list<QWidget*>{dialog.slider, dialog.otsuButton, dialog.invertBox})
        EXPECT_FALSE(grey->isEnabled());
    EXPECT_TRUE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());

    // Ctrl adds the blue; a click without it picks one colour alone again.
    EXPECT_TRUE(dialog.pickAt(d.at(91, 40), true));
    EXPECT_EQ(dialog.inks(), (std::vector<Rgb>{nearest(kBrown), nearest(kBlue)}));
    EXPECT_TRUE(d.stroke(91, 40));
    EXPECT_TRUE(d.stroke(40, 21));
    EXPECT_TRUE(dialog.pickAt(d.at(91, 40)));
    EXPECT_EQ(dialog.inks(), std::vector<Rgb>{nearest(kBlue)});
    EXPECT_FALSE(d.stroke(40, 21));
    EXPECT_FALSE(dialog.pickAt(QPoint(ThresholdDialog::kPreviewWidth, 0)));  // beside the picture

    // No colour picked: nothing to open.
    for (QToolButton* swatch : dialog.swatches) swatch->setChecked(false);
    EXPECT_FALSE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(dialog.strokeShare(), 0.0);

    // Back to the threshold: its preview and share as the grey dialog has them.
    dialog.setColourMode(false);
    EXPECT_TRUE(dialog.inks().empty());
    EXPECT_TRUE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_TRUE(dialog.slider->isEnabled());
    ThresholdDialog grey(d.sheet);
    EXPECT_EQ(dialog.preview(), grey.preview());
    EXPECT_EQ(dialog.strokeShare(), grey.strokeShare());
}

TEST(ThresholdDialog, WithoutColourTheDialogIsAsItWas) {
    const QImage sheet = ColourSheet();
    ThresholdDialog grey(HistogramOf(sheet), PreviewLuminance(sheet));
    ThresholdDialog noColour(HistogramOf(sheet), PreviewLuminance(sheet), QImage(), {});
    EXPECT_EQ(grey.colourBox, nullptr);
    EXPECT_EQ(noColour.colourBox, nullptr);
    EXPECT_FALSE(noColour.pickAt(QPoint(280, 210)));
    EXPECT_EQ(noColour.sizeHint(), grey.sizeHint());
    EXPECT_EQ(noColour.findChildren<QWidget*>().size(), grey.findChildren<QWidget*>().size());
}

TEST(ThresholdDialog, AskStrokeReturnsTheColoursOrNothingOnEscape) {
    const QImage sheet = ColourSheet();
    for (const bool accept : {true, false}) {
        QTimer::singleShot(0, [accept] {
            auto* dialog = dynamic_cast<ThresholdDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_NE(dialog->colourBox, nullptr);
            dialog->swatches[1]->click();  // turns the colour mode on
            if (accept)
                dialog->buttons->button(QDialogButtonBox::Ok)->click();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        const std::vector<ColourClass> classes = ClassesOf(sheet);
        std::vector<Rgb> inks;
        const std::optional<ThresholdChoice> chosen =
            AskStroke(HistogramOf(sheet), PreviewLuminance(sheet), PreviewColour(sheet), classes, inks, nullptr);
        ASSERT_EQ(chosen.has_value(), accept);
        if (accept) {
            ASSERT_EQ(inks.size(), 1u);
            EXPECT_EQ(inks[0], classes[1].colour);
        } else {
            EXPECT_TRUE(inks.empty());
        }
    }
}

}  // namespace
}  // namespace mz
