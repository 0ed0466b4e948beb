// The window's dialogs and message boxes answered by a test: file dialogs
// from a queue of answers (recording each dialog, the folder it started in
// and the name it suggested), the messages and errors kept, the questions
// answered as set and recorded.
#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <utility>

#include "app/user_interface.h"

namespace mz::test {

class FakeUserInterface : public UserInterface {
public:
    std::deque<std::optional<QString>> answers;  // files chosen in the next dialogs; nothing or none left: cancel
    QStringList dialogs;                         // object names of the dialogs run
    QStringList folders;                         // the folder each dialog started in
    QStringList suggested;                       // the file each dialog suggested (empty when none)
    QStringList messages;
    QStringList errors;

    std::optional<QString> chooseFile(QFileDialog& dialog) override {
        dialogs << dialog.objectName();
        folders << dialog.directory().absolutePath();
        const QString selected = dialog.selectedFiles().value(0);
        suggested << (QFileInfo(selected).isDir() ? QString() : QFileInfo(selected).fileName());
        if (answers.empty()) return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showMessage(const QString& text) override { messages << text; }
    void showError(const QString& text) override { errors << text; }

    // A profile's first height and interval (nullopt: Cancel).
    std::optional<std::pair<double, double>> heights{{100.0, 10.0}};
    std::optional<std::pair<double, double>> askHeights(double, double) override { return heights; }

    // The heights typed into "Výšky vrstevnic"'s question in turn, with the
    // interval 10 (nullopt: Cancel; none left: the offered ones taken), and
    // the heights it offered.
    std::deque<std::optional<double>> contourHeights;
    QList<double> offeredHeights;
    std::optional<std::pair<double, double>> askContourHeight(double height, double step) override {
        offeredHeights << height;
        if (contourHeights.empty()) return std::pair{height, step};
        const std::optional<double> typed = contourHeights.front();
        contourHeights.pop_front();
        if (!typed) return std::nullopt;
        return std::pair{*typed, 10.0};
    }

    // "Uložit změny?": the answers in turn (none left: `unsavedOtherwise`)
    // and what each question said.
    std::deque<UnsavedChoice> unsaved;
    UnsavedChoice unsavedOtherwise = UnsavedChoice::Discard;
    QStringList unsavedAsked;
    UnsavedChoice askUnsaved(const QString& details) override {
        unsavedAsked << details;
        if (unsaved.empty()) return unsavedOtherwise;
        const UnsavedChoice choice = unsaved.front();
        unsaved.pop_front();
        return choice;
    }

    // The questions asked (replace a file?) and the answer to all of them.
    bool overwrite = true;
    QStringList confirmations;
    bool confirm(const QString& question) override {
        confirmations << question;
        return overwrite;
    }
};

}  // namespace mz::test
