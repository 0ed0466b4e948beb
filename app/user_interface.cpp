#include "app/user_interface.h"

#include <QFileDialog>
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

void DesktopUserInterface::showError(const QString& text) { ShowBox(QMessageBox::Critical, text); }

}  // namespace mz
