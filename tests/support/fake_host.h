// A front end for the tests of the command layer: it keeps the messages and,
// one word each, the points where a command changed the enabling or the
// view; its image work goes to the ImageSupport it is given, or to one that
// reads no image.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/command_host.h"
#include "session/commands.h"

namespace mz::test {

// Reads no image (every image is unreadable), draws no view; a raster's
// picture is empty.
class NoImages : public ImageSupport {
public:
    std::optional<PixelGrid> readImage(const std::string&, RasterFileKind, Progress&) override { return std::nullopt; }
    std::string rasterPng(const PixelGrid&) override { return {}; }
    void renderView(const std::string&, const Session&) override {}
};

class FakeHost : public CommandHost {
public:
    FakeHost() : images_(noImages_) {}
    explicit FakeHost(ImageSupport& images) : images_(images) {}

    Progress& progress() override { return progress_; }
    ImageSupport& images() override { return images_; }
    void showMessage(const std::string& text) override {
        messages.push_back(text);
        events.push_back("message " + text);
    }
    void enablingChanged() override { events.push_back("enabling"); }
    void rasterOpened() override { events.push_back("opened"); }
    void viewChanged(Command c) override { events.push_back("view " + std::string(commandName(c))); }

    // The messages, each on a line of its own.
    std::string all() const {
        std::string text;
        for (const std::string& m : messages) text += m + "\n";
        return text;
    }

    std::vector<std::string> messages;
    // "message TEXT", "enabling", "opened", "view WORD" in the order they came.
    std::vector<std::string> events;

private:
    Progress progress_;
    NoImages noImages_;
    ImageSupport& images_;
};

}  // namespace mz::test
