/*
 * Runs the modal questions and reports of the program and turns each outcome into a plain value,
 * with an empty optional or an explicit Cancel standing for a dialog that was given up. The base
 * class answers without showing anything, while the desktop class builds a dialog over window(),
 * blocks in exec() and then reads the result. Plain messages and errors share ShowBox, the two
 * height questions share AskTwoNumbers, and the threshold questions are handed on to the threshold
 * dialog. The message boxes pass through WidenForTitle before exec(), since it measures the title
 * and layout as they stand at that moment.
 */
#include "app/user_interface.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

#include "app/threshold_dialog.h"
#include "imageio/image_import.h"

namespace mz {

namespace {

const QString kTitle = QStringLiteral("Mezorin");

// Message boxes stand over the window (centred on the screen when there is
// none); exec() makes them modal for the whole program.
void ShowBox(QWidget* window, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, kTitle, text, QMessageBox::Ok, window);
    WidenForTitle(box);
    // Some styles decorate dialog buttons with icons; the box has one plain "OK".
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace

// The width is that of the title in a bold font a quarter larger, plus the fixed room for the
// buttons. With a 10-point font the title is measured at 12.5 points, and if it then takes 200
// pixels the result is 360. The window's title must already be set.
int TitleWidth(const QWidget& window) {
    // Window managers draw titles bold and somewhat larger than the dialog's
    // text, with their buttons beside them.
    QFont font = window.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarButtonsWidth;
}

void WidenForTitle(QMessageBox& box) {
    // A message box fixes its own size from its layout, so the width is asked
    // for by a spacer across the layout rather than by a minimum size.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // Without a grid layout there is nowhere to put the spacer, so the box keeps its own width.
    if (grid == nullptr) return;
    // rowCount() is the index just past the last row, so the spacer gets a new row of its own and
    // overlaps nothing. It spans all columns, has no height, and belongs to the grid once added.
    grid->addItem(new QSpacerItem(TitleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

std::optional<QString> DesktopUserInterface::chooseFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog with no selection counts as a cancel, so callers have one empty case to
    // handle; of several files only the first is returned.
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

void DesktopUserInterface::showMessage(const QString& text) { ShowBox(window(), QMessageBox::NoIcon, text); }

UnsavedChoice UserInterface::askUnsaved(const QString&) { return UnsavedChoice::Discard; }

bool UserInterface::confirm(const QString&) { return true; }

UnsavedChoice DesktopUserInterface::askUnsaved(const QString& details) {
    // No standard buttons are asked for, because the three added below carry their own captions
    // and are told apart by pointer after exec().
    QMessageBox box(QMessageBox::Warning, kTitle, QCoreApplication::translate("UnsavedQuestion", "Uložit změny?"),
                    QMessageBox::NoButton, window());
    box.setObjectName(QStringLiteral("UnsavedQuestion"));
    box.setInformativeText(details);
    QPushButton* save =
        box.addButton(QCoreApplication::translate("UnsavedQuestion", "Uložit"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QCoreApplication::translate("UnsavedQuestion", "Zahodit"), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        box.addButton(QCoreApplication::translate("UnsavedQuestion", "Zrušit"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape counts as a click on this button, so it ends in the Cancel answer.
    box.setEscapeButton(cancel);
    WidenForTitle(box);
    box.exec();
    if (box.clickedButton() == save) return UnsavedChoice::Save;
    if (box.clickedButton() == discard) return UnsavedChoice::Discard;
    // Whatever is not clearly Save or Discard ends here, so changes are never dropped without an
    // explicit click.
    return UnsavedChoice::Cancel;
}

bool DesktopUserInterface::confirm(const QString& question) {
    QMessageBox box(QMessageBox::Warning, kTitle, question, QMessageBox::NoButton, window());
    box.setObjectName(QStringLiteral("Confirmation"));
    QPushButton* yes = box.addButton(QCoreApplication::translate("Mezorin", "Ano"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QCoreApplication::translate("Mezorin", "Ne"), QMessageBox::NoRole);
    // Enter and Escape both lead to No; a yes takes a deliberate choice of the other button.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    WidenForTitle(box);
    box.exec();
    return box.clickedButton() == yes;
}

// The false is the inverted flag: stroke is the dark side of the threshold.
std::optional<ThresholdChoice> UserInterface::askThreshold(const LuminanceHistogram& histogram, const QImage&) {
    return ThresholdChoice{OtsuThreshold(histogram), false};
}

std::optional<ThresholdChoice> DesktopUserInterface::askThreshold(const LuminanceHistogram& histogram,
                                                                  const QImage& previewLuminance) {
    return AskThreshold(histogram, previewLuminance, window());
}

std::optional<ThresholdChoice> UserInterface::askStroke(const LuminanceHistogram& histogram,
                                                        const QImage& previewLuminance, const QImage&,
                                                        const std::vector<ColourClass>&, std::vector<Rgb>&) {
    // The call is virtual, so a subclass that overrides only askThreshold answers for colour
    // images too. `inks` is left untouched, which leaves the returned rule in force.
    return askThreshold(histogram, previewLuminance);
}

std::optional<ThresholdChoice> DesktopUserInterface::askStroke(const LuminanceHistogram& histogram,
                                                               const QImage& previewLuminance,
                                                               const QImage& previewColour,
                                                               const std::vector<ColourClass>& classes,
                                                               std::vector<Rgb>& inks) {
    // `inks` is passed by reference right through to the dialog, so the colours picked there reach
    // the caller directly.
    return AskStroke(histogram, previewLuminance, previewColour, classes, inks, window());
}

std::optional<std::pair<double, double>> UserInterface::askHeights(double start, double step) {
    return std::pair{start, step};
}

std::optional<std::pair<double, double>> UserInterface::askContourHeight(double height, double step) {
    return std::pair{height, step};
}

namespace {

// The heights dialog over `window`: two numbers under their labels, OK and Cancel.
std::optional<std::pair<double, double>> AskTwoNumbers(QWidget* window, const QString& firstLabel, double firstValue,
                                                       double secondValue) {
    // The dialog lives on the stack and owns the widgets created below; the values must therefore
    // be read before this function returns.
    QDialog dialog(window);
    dialog.setObjectName(QStringLiteral("HeightsDialog"));
    dialog.setWindowTitle(kTitle);
    auto* form = new QFormLayout(&dialog);
    auto number = [&dialog](double value) {
        auto* box = new QDoubleSpinBox(&dialog);
        // The range has to come before the value: a new spin box allows only 0 to 99.99, so a
        // height of 350 set first would be cut to 99.99.
        box->setRange(-100000.0, 100000.0);
        // Values are rounded to two decimals, so even an untouched number can come back slightly
        // different from the one offered.
        box->setDecimals(2);
        box->setValue(value);
        return box;
    };
    QDoubleSpinBox* first = number(firstValue);
    QDoubleSpinBox* interval = number(secondValue);
    form->addRow(firstLabel, first);
    form->addRow(QCoreApplication::translate("HeightsDialog", "Interval:"), interval);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The button box only emits signals; these two connections are what end exec() and decide
    // between a result and a cancel.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The height comes first and the interval second, the same order in which the values were
    // passed in.
    return std::pair{first->value(), interval->value()};
}

}  // namespace

// Differs from askContourHeight only in the label of the first field; the interval's label is
// fixed in AskTwoNumbers.
std::optional<std::pair<double, double>> DesktopUserInterface::askHeights(double start, double step) {
    return AskTwoNumbers(window(), QCoreApplication::translate("HeightsDialog", "Výška první vrstevnice:"), start,
                         step);
}

std::optional<std::pair<double, double>> DesktopUserInterface::askContourHeight(double height, double step) {
    return AskTwoNumbers(window(), QCoreApplication::translate("HeightsDialog", "Výška vrstevnice:"), height, step);
}

void DesktopUserInterface::showError(const QString& text) { ShowBox(window(), QMessageBox::Critical, text); }

}  // namespace mz
