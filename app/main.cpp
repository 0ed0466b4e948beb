// mezorin: the desktop program. Takes an optional selection file to open.
// Without a display it runs the command-line pipeline on that file instead:
//   mezorin IN.bis [OUT.car]
#include <QApplication>
#include <QStringList>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/main_window.h"
#include "app/user_interface.h"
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
    if (status == 0) std::cout << "wrote " << output << " and " << mz::ConnectionFileName(output) << std::endl;
    mz::ReportLostOutput(std::cout, std::cerr, "mezorin-cli");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) return RunWithoutDisplay(std::vector<std::string>(argv + 1, argv + argc));

    try {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Mezorin"));
        QApplication::setApplicationDisplayName(QStringLiteral("Mezorin"));

        mz::DesktopUserInterface ui;
        mz::TForm1 form(ui);
        form.show();
        // Qt has taken its own options out of the arguments; what is left is the file.
        const QStringList arguments = QApplication::arguments();
        if (arguments.size() > 1) form.OpenFileClick(arguments.at(1));
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::cerr << "mezorin: " << e.what() << std::endl;
    }
    return 0;
}
