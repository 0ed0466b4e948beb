// The window's dialogs and message boxes, behind an interface that tests replace.
#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QImage;

namespace mz {

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // Runs a file dialog; the chosen file, or nothing when the user cancels.
    virtual std::optional<QString> chooseFile(QFileDialog& dialog) = 0;
    // A modal message titled "Mezorin" with no icon and one "OK" button.
    virtual void showMessage(const QString& text) = 0;
    // A modal error report titled "Mezorin".
    virtual void showError(const QString& text) = 0;
    // The stroke threshold for an image being opened, or nothing when the user
    // cancels. Without a dialog: Otsu's threshold of the image.
    virtual std::optional<int> askThreshold(const QImage& image);
};

// The real dialogs and message boxes.
class DesktopUserInterface : public UserInterface {
public:
    std::optional<QString> chooseFile(QFileDialog& dialog) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    // The threshold dialog with its live preview.
    std::optional<int> askThreshold(const QImage& image) override;
};

}  // namespace mz
