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

// Messages are centred on the screen, so the box gets no parent to centre on;
// exec() still makes it modal for the whole program.
void ShowBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, kTitle, text, QMessageBox::Ok);
    WidenForTitle(box);
    // Some styles decorate dialog buttons with icons; the box has one plain "OK".
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace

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
    if (grid == nullptr) return;
    grid->addItem(new QSpacerItem(TitleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

std::optional<QString> DesktopUserInterface::chooseFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

void DesktopUserInterface::showMessage(const QString& text) { ShowBox(QMessageBox::NoIcon, text); }

std::optional<ThresholdChoice> UserInterface::askThreshold(const LuminanceHistogram& histogram, const QImage&) {
    return ThresholdChoice{OtsuThreshold(histogram), false};
}

std::optional<ThresholdChoice> DesktopUserInterface::askThreshold(const LuminanceHistogram& histogram,
                                                                  const QImage& previewLuminance) {
    return AskThreshold(histogram, previewLuminance, nullptr);
}

std::optional<std::pair<double, double>> UserInterface::askHeights(double start, double step) {
    return std::pair{start, step};
}

std::optional<std::pair<double, double>> UserInterface::askContourHeight(double height, double step) {
    return std::pair{height, step};
}

namespace {

// The heights dialog: two numbers under their labels, OK and Cancel.
std::optional<std::pair<double, double>> AskTwoNumbers(const QString& firstLabel, double firstValue,
                                                       double secondValue) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("HeightsDialog"));
    dialog.setWindowTitle(kTitle);
    auto* form = new QFormLayout(&dialog);
    auto number = [&dialog](double value) {
        auto* box = new QDoubleSpinBox(&dialog);
        box->setRange(-100000.0, 100000.0);
        box->setDecimals(2);
        box->setValue(value);
        return box;
    };
    QDoubleSpinBox* first = number(firstValue);
    QDoubleSpinBox* interval = number(secondValue);
    form->addRow(firstLabel, first);
    form->addRow(QCoreApplication::translate("HeightsDialog", "Interval:"), interval);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair{first->value(), interval->value()};
}

}  // namespace

std::optional<std::pair<double, double>> DesktopUserInterface::askHeights(double start, double step) {
    return AskTwoNumbers(QCoreApplication::translate("HeightsDialog", "Výška první vrstevnice:"), start, step);
}

std::optional<std::pair<double, double>> DesktopUserInterface::askContourHeight(double height, double step) {
    return AskTwoNumbers(QCoreApplication::translate("HeightsDialog", "Výška vrstevnice:"), height, step);
}

void DesktopUserInterface::showError(const QString& text) { ShowBox(QMessageBox::Critical, text); }

}  // namespace mz
