#include "app/threshold_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <numeric>

namespace mz {

QImage PreviewLuminance(const QImage& image) {
    if (image.isNull()) return {};
    return LuminanceImage(image.scaled(ThresholdDialog::kPreviewWidth, ThresholdDialog::kPreviewHeight,
                                       Qt::KeepAspectRatio, Qt::FastTransformation));
}

ThresholdDialog::ThresholdDialog(const QImage& image, QWidget* parent)
    : ThresholdDialog(HistogramOf(image), PreviewLuminance(image), parent) {}

ThresholdDialog::ThresholdDialog(const LuminanceHistogram& histogram, const QImage& previewLuminance, QWidget* parent)
    : QDialog(parent), histogram_(histogram), otsu_(OtsuThreshold(histogram_)), previewLuminance_(previewLuminance) {
    pixelCount_ = std::accumulate(histogram_.begin(), histogram_.end(), std::uint64_t{0});
    build();
}

void ThresholdDialog::build() {
    setWindowTitle(QStringLiteral("Mezorin"));

    previewLabel = new QLabel(this);
    previewLabel->setObjectName(QStringLiteral("previewLabel"));
    previewLabel->setFixedSize(kPreviewWidth, kPreviewHeight);
    previewLabel->setAlignment(Qt::AlignCenter);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setRange(0, 255);
    spinBox = new QSpinBox(this);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    spinBox->setRange(0, 255);
    otsuButton = new QPushButton(QCoreApplication::translate("Mezorin", "Otsu (%1)").arg(otsu_), this);
    otsuButton->setObjectName(QStringLiteral("otsuButton"));
    invertBox = new QCheckBox(
        QCoreApplication::translate("Mezorin", "Světlé tahy na tmavém podkladu (tahy jsou pixely světlejší než práh)"),
        this);
    invertBox->setObjectName(QStringLiteral("invertBox"));
    shareLabel = new QLabel(this);
    shareLabel->setObjectName(QStringLiteral("shareLabel"));
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* controls = new QGridLayout;
    controls->addWidget(
        new QLabel(QCoreApplication::translate("Mezorin", "Práh jasu (tahy jsou pixely tmavší než práh):"), this), 0, 0,
        1, 3);
    controls->addWidget(slider, 1, 0);
    controls->addWidget(spinBox, 1, 1);
    controls->addWidget(otsuButton, 1, 2);
    controls->addWidget(invertBox, 2, 0, 1, 3);
    controls->addWidget(shareLabel, 3, 0, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(previewLabel);
    layout->addLayout(controls);
    layout->addWidget(buttons);

    connect(slider, &QSlider::valueChanged, this, &ThresholdDialog::thresholdChanged);
    connect(spinBox, &QSpinBox::valueChanged, this, &ThresholdDialog::thresholdChanged);
    connect(otsuButton, &QPushButton::clicked, this, [this] { setThreshold(otsu_); });
    connect(invertBox, &QCheckBox::toggled, this, [this] { thresholdChanged(threshold()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    thresholdChanged(otsu_);
}

int ThresholdDialog::threshold() const { return slider->value(); }

bool ThresholdDialog::inverted() const { return invertBox->isChecked(); }

void ThresholdDialog::setThreshold(int threshold) { thresholdChanged(threshold); }

double ThresholdDialog::strokeShare() const {
    if (pixelCount_ == 0) return 0.0;
    const auto below = std::accumulate(histogram_.begin(), histogram_.begin() + threshold(), std::uint64_t{0});
    const std::uint64_t stroke = inverted() ? pixelCount_ - below : below;
    return static_cast<double>(stroke) / static_cast<double>(pixelCount_);
}

void ThresholdDialog::thresholdChanged(int threshold) {
    {
        const QSignalBlocker blockSlider(slider);
        const QSignalBlocker blockSpin(spinBox);
        slider->setValue(threshold);
        spinBox->setValue(threshold);
    }
    threshold = slider->value();  // clamped to 0..255
    const std::array<std::uint8_t, 256> value = StrokeTable(threshold, inverted());

    preview_ = QImage(previewLuminance_.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < preview_.height(); ++y) {
        const uchar* in = previewLuminance_.constScanLine(y);
        uchar* out = preview_.scanLine(y);
        for (int x = 0; x < preview_.width(); ++x) out[x] = value[in[x]] == kStroke ? 0 : 255;
    }
    previewLabel->setPixmap(QPixmap::fromImage(preview_));
    // Numbers are written as the catalogue's language writes them.
    const QLocale numbers(QCoreApplication::translate("Mezorin", "cs_CZ", "the locale of this language"));
    shareLabel->setText(QCoreApplication::translate("Mezorin", "Tahy: %1 % obrázku")
                            .arg(numbers.toString(100.0 * strokeShare(), 'f', 1)));
}

std::optional<ThresholdChoice> AskThreshold(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                            QWidget* parent) {
    ThresholdDialog dialog(histogram, previewLuminance, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

}  // namespace mz
