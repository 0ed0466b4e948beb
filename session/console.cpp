#include "session/console.h"

#include <cstdio>
#include <exception>
#include <new>
#include <ostream>

#include "session/terminal_progress.h"

namespace mz {

void StreamMessages::showMessage(const std::string& text) { out_ << text << std::endl; }

namespace {

class ConsoleHost : public CommandHost {
public:
    ConsoleHost(ImageSupport& images, bool showProgress, std::ostream& out)
        : images_(images), progress_(stderr, showProgress), messages_(out) {}
    TerminalProgress& progress() override { return progress_; }
    ImageSupport& images() override { return images_; }
    void showMessage(const std::string& text) override { messages_.showMessage(text); }

private:
    ImageSupport& images_;
    TerminalProgress progress_;
    StreamMessages messages_;
};

}  // namespace

int RunOnConsole(const std::vector<CommandStep>& steps, ImageSupport& images, const RunOptions& options,
                 bool showProgress, std::string_view program, std::ostream& out, std::ostream& err) {
    ConsoleHost host(images, showProgress, out);
    Session session;
    CommandState state;
    CommandRunner runner(session, state, host);
    runner.options = options;
    TerminalProgress& progress = host.progress();
    for (const CommandStep& step : steps) {
        progress.setLabel(std::string(commandName(step.command)));
        try {
            runner.run(step);
            progress.finish();
        } catch (const std::bad_alloc&) {
            progress.finish();
            err << program << ": not enough memory for '" << commandName(step.command) << "'\n";
            return 1;
        } catch (const std::exception& e) {
            progress.finish();
            err << program << ": " << commandName(step.command) << ": " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace mz
