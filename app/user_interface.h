// The window's dialogs and message boxes, behind an interface that tests replace.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "ink/colour_classes.h"
#include "io/luminance.h"

class QFileDialog;
class QImage;
class QMessageBox;
class QWidget;

namespace mz {

// The answers to "Uložit změny?".
enum class UnsavedChoice { Save, Discard, Cancel };

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // The window the dialogs and message boxes stand over (none: the screen's centre).
    void setWindow(QWidget* window) { window_ = window; }
    QWidget* window() const { return window_; }
    // Runs a file dialog; the chosen file, or nothing when the user cancels.
    virtual std::optional<QString> chooseFile(QFileDialog& dialog) = 0;
    // A modal message titled "Mezorin" with no icon and one "OK" button.
    virtual void showMessage(const QString& text) = 0;
    // A modal error report titled "Mezorin".
    virtual void showError(const QString& text) = 0;
    // The threshold rule for an image being opened, given its luminance
    // histogram and a Grayscale8 picture of its luminance that fits the
    // dialog's preview, or nothing when the user cancels. Without a dialog:
    // Otsu's threshold, dark strokes.
    virtual std::optional<ThresholdChoice> askThreshold(const LuminanceHistogram& histogram,
                                                        const QImage& previewLuminance);
    // The same for an image in colour, given also a picture of it in colour
    // (RGB32) and its colour classes: a threshold rule, or the stroke's
    // colours put in `inks` ("Barva tahů"; the rule returned then only says
    // that the open goes on). Without a dialog: askThreshold's answer.
    virtual std::optional<ThresholdChoice> askStroke(const LuminanceHistogram& histogram,
                                                     const QImage& previewLuminance, const QImage& previewColour,
                                                     const std::vector<ColourClass>& classes, std::vector<Rgb>& inks);
    // The height of the first contour a profile crosses and the interval to
    // the next, offered as `start` and `step`; nothing when the user cancels.
    // Without a dialog: the values offered.
    virtual std::optional<std::pair<double, double>> askHeights(double start, double step);
    // The height of the contour the user clicked and the contour interval,
    // offered as `height` and `step`; nothing when the user cancels. Without
    // a dialog: the values offered.
    virtual std::optional<std::pair<double, double>> askContourHeight(double height, double step);
    // "Uložit změny?" with Uložit, Zahodit and Zrušit, `details` saying what
    // would be lost. Without a dialog: discard.
    virtual UnsavedChoice askUnsaved(const QString& details);
    // A question answered with Ano or Ne (Ne being the default). Without a
    // dialog: yes.
    virtual bool confirm(const QString& question);

private:
    QPointer<QWidget> window_;
};

// Room a window manager takes beside a title for its buttons and icon.
inline constexpr int kTitleBarButtonsWidth = 160;
// The width a title bar needs to show the title of `window` whole.
int TitleWidth(const QWidget& window);
// Makes `box` at least as wide as its title bar needs (message boxes size
// themselves to their text, which cuts a title longer than a short message).
void WidenForTitle(QMessageBox& box);

// The real dialogs and message boxes.
class DesktopUserInterface : public UserInterface {
public:
    std::optional<QString> chooseFile(QFileDialog& dialog) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    // The threshold dialog with its live preview.
    std::optional<ThresholdChoice> askThreshold(const LuminanceHistogram& histogram,
                                                const QImage& previewLuminance) override;
    // The threshold dialog with its colour mode.
    std::optional<ThresholdChoice> askStroke(const LuminanceHistogram& histogram, const QImage& previewLuminance,
                                             const QImage& previewColour, const std::vector<ColourClass>& classes,
                                             std::vector<Rgb>& inks) override;
    // A small dialog with the two numbers.
    std::optional<std::pair<double, double>> askHeights(double start, double step) override;
    std::optional<std::pair<double, double>> askContourHeight(double height, double step) override;
    UnsavedChoice askUnsaved(const QString& details) override;
    bool confirm(const QString& question) override;
};

}  // namespace mz
