#include "app/user_interface.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QIcon>
#include <QPushButton>
#include <QMessageBox>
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
    // Some styles decorate dialog buttons with icons; the box has one plain "OK".
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace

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

std::optional<std::pair<double, double>> DesktopUserInterface::askHeights(double start, double step) {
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
    QDoubleSpinBox* first = number(start);
    QDoubleSpinBox* interval = number(step);
    form->addRow(QCoreApplication::translate("HeightsDialog", "Výška první vrstevnice:"), first);
    form->addRow(QCoreApplication::translate("HeightsDialog", "Interval:"), interval);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair{first->value(), interval->value()};
}

void DesktopUserInterface::showError(const QString& text) { ShowBox(QMessageBox::Critical, text); }

}  // namespace mz
