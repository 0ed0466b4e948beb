// mezorin: the desktop program. Takes an optional file to open, and
// "--lang cs|en" for the window's language (Czech by default; the setting
// "language" keeps a choice). Without a display it runs the command-line
// pipeline on that file instead:
//   mezorin [--lang cs|en] IN.bis [OUT.car]
#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/language.h"
#include "app/main_window.h"
#include "app/user_interface.h"
#include "app/window_habits.h"
#include "imageio/image_support.h"
#if MEZORIN_HAVE_GDAL
#include "rasterio/gdal_image_support.h"
#endif
#include "io/result_files.h"
#include "session/console.h"

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Without a display: open, vectorize, join and save. The result goes to the
// second argument, or to NAME.car (and NAME.kon) in the current folder.
int RunWithoutDisplay(const std::vector<std::string>& files) {
    // A closed standard output must not stop the work; it is reported once at the end.
    mz::KeepRunningWhenOutputCloses();
    std::cout
        << "mezorin: no display (DISPLAY and WAYLAND_DISPLAY are not set); running the command-line pipeline instead"
        << std::endl;
    if (files.empty()) {
        std::cerr << "usage: mezorin IN.bis [OUT.car]" << std::endl;
        return 2;
    }
    const std::string& input = files.front();
    const std::string output =
        files.size() > 1 ? files[1] : std::filesystem::path(input).filename().replace_extension(".car").string();
    if (input.empty() || output.empty()) {
        std::cerr << "mezorin-cli: '" << (input.empty() ? "open" : "save") << "' needs a file name" << std::endl;
        return 2;
    }
    const std::vector<mz::CommandStep> steps = {
        {mz::Command::Open, input}, {mz::Command::Vectorize, {}}, {mz::Command::Join, {}}, {mz::Command::Save, output}};
    mz::QtImageSupport qtImages;  // images at Otsu's threshold
#if MEZORIN_HAVE_GDAL
    mz::GdalImageSupport gdalImages(&qtImages, mz::GdalImageSupport::FixedChoice(std::nullopt, false), nullptr);
    mz::ImageSupport& images = gdalImages;
#else
    mz::ImageSupport& images = qtImages;
#endif
    // Failures are reported as the command-line program reports them.
    const int status =
        mz::RunOnConsole(steps, images, {}, ::isatty(STDERR_FILENO) == 1, "mezorin-cli", std::cout, std::cerr);
    if (status == 0) std::cout << "wrote " << output << " and " << mz::SavedConnectionFile(output) << std::endl;
    mz::ReportLostOutput(std::cout, std::cerr, "mezorin-cli");
    return status;
}

// The arguments without "--lang X" and "--lang=X", which only the window uses.
std::vector<std::string> FilesAmong(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--lang")
            ++i;
        else if (argument.rfind("--lang=", 0) != 0)
            files.push_back(argument);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    // A save beyond `ulimit -f` fails with a message instead of ending the program.
    mz::FailWritesBeyondFileSizeLimit();
    if (!HasDisplay()) return RunWithoutDisplay(FilesAmong(argc, argv));

    try {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Mezorin"));
        QApplication::setApplicationName(QStringLiteral("Mezorin"));
        QApplication::setApplicationDisplayName(QStringLiteral("Mezorin"));

        // Qt has taken its own options out of the arguments; then the language
        // is taken out, and what is left is the file.
        QStringList arguments = QApplication::arguments();
        mz::Language language = mz::Language::Czech;
        try {
            const QSettings settings;
            language = mz::ChooseLanguage(arguments, settings);
        } catch (const std::invalid_argument& e) {
            std::cerr << "mezorin: " << e.what() << std::endl;
            return 2;
        }
        if (!mz::InstallLanguage(language))
            std::cerr << "mezorin: some translations of the window could not be loaded" << std::endl;

        mz::DesktopUserInterface ui;
        mz::TForm1 form(ui);
        // A file given at start is opened before the window is first shown, so
        // that it can start large enough for the whole raster.
        if (arguments.size() > 1) form.OpenFileClick(arguments.at(1));
        form.habits().placeAtStart(arguments.size() > 1 && form.commands.loaded);
        form.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::cerr << "mezorin: " << e.what() << std::endl;
    }
    return 0;
}
