/*
 * Lets the user decide which pixels of an image count as strokes, either by a luminance threshold
 * or by picking colours, with a live preview and the strokes' share of the image. The threshold
 * controls all lead to thresholdChanged, the swatches and clicks on the preview to colourChanged;
 * each redraws the preview and ends in showShare. The colour part is built only when a colour
 * preview and colour classes are given, so code shared by both modes tests colourBox for null.
 * While the colour mode is on, the threshold controls are disabled but keep their value for the
 * way back. The functions at the end run the dialog and return nothing when it is cancelled.
 */
#include "app/threshold_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>

namespace mz {

namespace {

// Swatches in a row of the colour mode.
constexpr int kSwatchesPerRow = 10;

// Numbers as the catalogue's language writes them.
QLocale Numbers() { return QLocale(QCoreApplication::translate("Mezorin", "cs_CZ", "the locale of this language")); }

// A swatch's picture: the colour in a dark frame.
QIcon SwatchIcon(Rgb colour) {
    QPixmap picture(28, 18);
    picture.fill(QColor(colour.r, colour.g, colour.b));
    QPainter painter(&picture);
    painter.setPen(QColor(64, 64, 64));
    // With a one pixel pen drawRect reaches one pixel past the width and height it is given, hence
    // the - 1: without it the right and bottom edges would fall outside the picture.
    painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    return QIcon(picture);
}

// What is not stroke in the colour mode's preview: paled, so that the stroke
// (black) stands out and the colours can still be told apart.
QRgb Paled(QRgb c) {
    // Moves each channel two thirds of the way to white: 0 becomes 170, 100 becomes 203 and 255
    // stays. The result stays within 170..255, so no clamp is needed and even a black pixel that
    // is not stroke differs clearly from the black of the strokes.
    auto pale = [](int v) { return v + (255 - v) * 2 / 3; };
    return qRgb(pale(qRed(c)), pale(qGreen(c)), pale(qBlue(c)));
}

}  // namespace

// Scales first and converts after, so only the few preview pixels are converted. The fast
// transformation takes source pixels without blending them, so no luminance appears in the preview
// that the image does not have. A null image gives a null preview.
QImage PreviewLuminance(const QImage& image) {
    if (image.isNull()) return {};
    return LuminanceImage(image.scaled(ThresholdDialog::kPreviewWidth, ThresholdDialog::kPreviewHeight,
                                       Qt::KeepAspectRatio, Qt::FastTransformation));
}

// The histogram is taken from the whole image and only the preview from the reduced one, so the
// threshold and the share do not depend on the preview's size.
ThresholdDialog::ThresholdDialog(const QImage& image, QWidget* parent)
    : ThresholdDialog(HistogramOf(image), PreviewLuminance(image), parent) {}

// otsu_ is computed from the member histogram_, so histogram_ must stay declared before otsu_ in
// the class: members are initialised in the order of declaration.
ThresholdDialog::ThresholdDialog(const LuminanceHistogram& histogram, const QImage& previewLuminance, QWidget* parent)
    : QDialog(parent), histogram_(histogram), otsu_(OtsuThreshold(histogram_)), previewLuminance_(previewLuminance) {
    pixelCount_ = std::accumulate(histogram_.begin(), histogram_.end(), std::uint64_t{0});
    build();
}

ThresholdDialog::ThresholdDialog(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                 const QImage& previewColour, std::vector<ColourClass> classes, QWidget* parent)
    : QDialog(parent),
      histogram_(histogram),
      otsu_(OtsuThreshold(histogram_)),
      previewLuminance_(previewLuminance),
      previewColour_(previewColour.convertToFormat(QImage::Format_RGB32)),
      classes_(std::move(classes)) {
    pixelCount_ = std::accumulate(histogram_.begin(), histogram_.end(), std::uint64_t{0});
    build();
    // Must follow build, whose layout and buttons it uses. With no classes the colour part is left
    // out, and pickAt can then rely on there being at least one class.
    if (!previewColour_.isNull() && !classes_.empty()) buildColour();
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

    // Slider and spin box share one handler, which sets both with their signals blocked, so
    // neither change calls back into it.
    connect(slider, &QSlider::valueChanged, this, &ThresholdDialog::thresholdChanged);
    connect(spinBox, &QSpinBox::valueChanged, this, &ThresholdDialog::thresholdChanged);
    connect(otsuButton, &QPushButton::clicked, this, [this] { setThreshold(otsu_); });
    // The threshold itself is unchanged, but which side of it is stroke has turned round, so the
    // preview and the share are worked out again.
    connect(invertBox, &QCheckBox::toggled, this, [this] { thresholdChanged(threshold()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because it fills the preview and the share through the controls made above; the
    // dialog opens at the Otsu threshold.
    thresholdChanged(otsu_);
}

void ThresholdDialog::buildColour() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("colourPanel"));
    colourBox = new QCheckBox(QCoreApplication::translate("Mezorin", "Barva tahů"), panel);
    colourBox->setObjectName(QStringLiteral("colourBox"));
    colourHint = new QLabel(QCoreApplication::translate("Mezorin",
                                                        "Tahy jsou pixely vybraných barev. Klikněte do náhledu na "
                                                        "barvu tahů nebo na její vzorek; s Ctrl přidáte další barvu."),
                            panel);
    colourHint->setObjectName(QStringLiteral("colourHint"));
    colourHint->setWordWrap(true);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(colourBox, 0, 0, 1, kSwatchesPerRow + 1);
    grid->addWidget(colourHint, 1, 0, 1, kSwatchesPerRow + 1);
    grid->setColumnStretch(kSwatchesPerRow, 1);  // the swatches from the left
    const QLocale numbers = Numbers();
    for (std::size_t i = 0; i < classes_.size(); ++i) {
        const ColourClass& c = classes_[i];
        const QString share = numbers.toString(100.0 * c.share, 'f', 1);
        auto* swatch = new QToolButton(panel);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        swatch->setCheckable(true);
        swatch->setIcon(SwatchIcon(c.colour));
        swatch->setIconSize(QSize(28, 18));
        swatch->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        swatch->setText(share + QStringLiteral(" %"));
        swatch->setToolTip(QCoreApplication::translate("Mezorin", "%1: %2 % obrázku")
                               .arg(QString::fromStdString(ColourText(c.colour)), share));
        // A swatch picked turns the colour mode on.
        connect(swatch, &QToolButton::toggled, this, [this](bool on) {
            // Turning the mode on emits the box's toggled signal, whose handler calls
            // colourChanged, so this branch does not call it a second time. A swatch released
            // outside the colour mode reaches colourChanged, which returns at once.
            if (on && !colourMode())
                setColourMode(true);
            else
                colourChanged();
        });
        const int index = static_cast<int>(i);
        // Rows 0 and 1 hold the box and the hint. Swatch 12, for example, goes to row 2 + 12 / 10
        // = 3, column 2.
        grid->addWidget(swatch, 2 + index / kSwatchesPerRow, index % kSwatchesPerRow);
        // swatches[i] stands for classes_[i]; inks and pickAt index both lists with the same
        // number, so their order must stay equal.
        swatches.push_back(swatch);
    }
    // The cast holds because build made this layout as a QVBoxLayout. The panel goes in just above
    // the buttons.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(layout->indexOf(buttons), panel);
    // A QLabel has no signal for clicks, so the dialog watches its events in eventFilter.
    previewLabel->installEventFilter(this);
    previewLabel->setCursor(Qt::CrossCursor);
    connect(colourBox, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* control : std::initializer_list<QWidget*>{slider, spinBox, otsuButton, invertBox})
            control->setEnabled(!on);
        // Either call redraws the preview for the mode just entered and sets whether OK is
        // enabled, so nothing of the other mode remains.
        if (on)
            colourChanged();
        else
            thresholdChanged(threshold());
    });
}

bool ThresholdDialog::colourMode() const { return colourBox != nullptr && colourBox->isChecked(); }

// setChecked emits toggled only when the state changes. Setting the mode it already has therefore
// redraws nothing, and without the colour part the call does nothing.
void ThresholdDialog::setColourMode(bool on) {
    if (colourBox != nullptr) colourBox->setChecked(on);
}

// Empty outside the colour mode even if swatches are still checked, so an empty result there means
// the threshold applies. The colours come in the order of the classes, not of the clicks.
std::vector<Rgb> ThresholdDialog::inks() const {
    std::vector<Rgb> picked;
    if (!colourMode()) return picked;
    for (std::size_t i = 0; i < swatches.size(); ++i)
        if (swatches[i]->isChecked()) picked.push_back(classes_[i].colour);
    return picked;
}

// Returns false, changing nothing, without the colour part or for a click beside the picture. In a
// label 400 wide a picture 300 wide starts at 50, so a click at x = 60 reads its column 10.
bool ThresholdDialog::pickAt(QPoint labelPoint, bool add) {
    if (colourBox == nullptr) return false;
    // The label shows the picture centred.
    const QPoint origin((previewLabel->width() - previewColour_.width()) / 2,
                        (previewLabel->height() - previewColour_.height()) / 2);
    const QPoint at = labelPoint - origin;
    if (!previewColour_.rect().contains(at)) return false;
    const QRgb pixel = previewColour_.pixel(at);
    const Lab lab = LabOf(Rgb{static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                              static_cast<std::uint8_t>(qBlue(pixel))});
    std::size_t nearest = 0;
    // The comparison is strict, so of two classes equally far from the pixel the one listed first
    // wins.
    for (std::size_t i = 1; i < classes_.size(); ++i)
        if (DeltaE(lab, classes_[i].lab) < DeltaE(lab, classes_[nearest].lab)) nearest = i;
    {
        // Several swatches may change here. Blocking their signals keeps each change from
        // redrawing the preview with a half-made choice or switching the mode early; the blockers
        // end with this block, before the single redraw below.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QToolButton* swatch : swatches) blockers.push_back(std::make_unique<QSignalBlocker>(swatch));
        // Adding toggles the colour, so a second click with Ctrl takes it away again. Outside the
        // colour mode `add` is ignored and the click replaces whatever was checked before.
        if (add && colourMode()) {
            swatches[nearest]->setChecked(!swatches[nearest]->isChecked());
        } else {
            for (std::size_t i = 0; i < swatches.size(); ++i) swatches[i]->setChecked(i == nearest);
        }
    }
    // When the mode is already on, setColourMode would change nothing and emit nothing, so the
    // redraw is called directly.
    if (colourMode())
        colourChanged();
    else
        setColourMode(true);  // shows the colours picked
    return true;
}

bool ThresholdDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewLabel && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pickAt(mouse->position().toPoint(), (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != 0);
            // A left press on the label is consumed even when it misses the picture; other events
            // go on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Makes two pictures in one pass: preview_, the mask with strokes 0 and the rest 255, and the one
// shown, with strokes black and the rest paled. With no colour picked, membership stays empty: the
// picture shows its own colours, the mask is all 255 and the share is 0.
void ThresholdDialog::colourChanged() {
    if (!colourMode()) return;
    const std::vector<Rgb> picked = inks();
    std::optional<InkMembership> membership;
    if (!picked.empty()) membership.emplace(classes_, picked);
    preview_ = QImage(previewColour_.size(), QImage::Format_Grayscale8);
    QImage shown(previewColour_.size(), QImage::Format_RGB32);
    std::uint64_t stroke = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(previewColour_.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(shown.scanLine(y));
        uchar* mask = preview_.scanLine(y);
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = in[x];
            // The test of membership comes first because the optional must not be read when it is
            // empty. A level below kInkThreshold makes the pixel stroke.
            const bool ink = membership && membership->level(Rgb{static_cast<std::uint8_t>(qRed(c)),
                                                                 static_cast<std::uint8_t>(qGreen(c)),
                                                                 static_cast<std::uint8_t>(qBlue(c))}) < kInkThreshold;
            stroke += ink ? 1 : 0;
            mask[x] = ink ? 0 : 255;
            out[x] = ink ? qRgb(0, 0, 0) : membership ? Paled(c) : c;
        }
    }
    previewLabel->setPixmap(QPixmap::fromImage(shown));
    const auto pixels = static_cast<std::uint64_t>(shown.width()) * static_cast<std::uint64_t>(shown.height());
    // Counted on the reduced preview, so this share is an estimate, while the threshold mode
    // counts by the histogram. An empty preview gives 0 instead of a division by zero.
    colourShare_ = pixels == 0 ? 0.0 : static_cast<double>(stroke) / static_cast<double>(pixels);
    // Without a colour picked there is no stroke to open.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!picked.empty());
    showShare();
}

int ThresholdDialog::threshold() const { return slider->value(); }

bool ThresholdDialog::inverted() const { return invertBox->isChecked(); }

void ThresholdDialog::setThreshold(int threshold) { thresholdChanged(threshold); }

double ThresholdDialog::strokeShare() const {
    if (colourMode()) return colourShare_;
    if (pixelCount_ == 0) return 0.0;
    const auto below = std::accumulate(histogram_.begin(), histogram_.begin() + threshold(), std::uint64_t{0});
    const std::uint64_t stroke = inverted() ? pixelCount_ - below : below;
    return static_cast<double>(stroke) / static_cast<double>(pixelCount_);
}

// Brings slider, spin box, preview and share to one threshold. The signals are blocked because
// each control's valueChanged leads back here.
void ThresholdDialog::thresholdChanged(int threshold) {
    {
        const QSignalBlocker blockSlider(slider);
        const QSignalBlocker blockSpin(spinBox);
        slider->setValue(threshold);
        spinBox->setValue(threshold);
    }
    // A call with 300, for instance, goes on with 255, which keeps the histogram and table lookups
    // in range.
    threshold = slider->value();  // clamped to 0..255
    // In the colour mode only the controls take the new value; the preview and the share belong to
    // the picked colours.
    if (colourMode()) return;
    // colourChanged may have disabled OK for want of a colour, and a threshold needs none.
    if (colourBox != nullptr) buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    // The table gives the answer for each of the 256 luminances once, so the loop below needs one
    // lookup per pixel.
    const std::array<std::uint8_t, 256> value = StrokeTable(threshold, inverted());

    preview_ = QImage(previewLuminance_.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < preview_.height(); ++y) {
        const uchar* in = previewLuminance_.constScanLine(y);
        uchar* out = preview_.scanLine(y);
        for (int x = 0; x < preview_.width(); ++x) out[x] = value[in[x]] == kStroke ? 0 : 255;
    }
    previewLabel->setPixmap(QPixmap::fromImage(preview_));
    showShare();
}

// Call it after the preview is worked out: in the colour mode strokeShare returns the colourShare_
// stored there.
void ThresholdDialog::showShare() {
    shareLabel->setText(QCoreApplication::translate("Mezorin", "Tahy: %1 % obrázku")
                            .arg(Numbers().toString(100.0 * strokeShare(), 'f', 1)));
}

std::optional<ThresholdChoice> AskThreshold(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                            QWidget* parent) {
    ThresholdDialog dialog(histogram, previewLuminance, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

// `inks` is written only when the dialog is accepted, and cancelling leaves it as it was. After
// acceptance an empty list means the threshold was chosen, since in the colour mode OK is enabled
// only with a colour picked.
std::optional<ThresholdChoice> AskStroke(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                         const QImage& previewColour, const std::vector<ColourClass>& classes,
                                         std::vector<Rgb>& inks, QWidget* parent) {
    ThresholdDialog dialog(histogram, previewLuminance, previewColour, classes, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    inks = dialog.inks();
    return dialog.choice();
}

}  // namespace mz
