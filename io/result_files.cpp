/*
 * Turns a traced map and its table of line ends into the texts of a line file and a connection
 * file, and saves the two as a pair. SaveResult settles the connection file's name first, refuses
 * a name clash, and only then formats both texts in memory for a single write call.
 */
#include "io/result_files.h"

#include <filesystem>
#include <locale>
#include <sstream>

#include "document/progress.h"
#include "io/file_names.h"
#include "io/file_util.h"

namespace mz {

std::string ConnectionFileName(const std::string& lineFilePath) {
    return std::string(WithoutExtension(lineFilePath)) + ".kon";
}

std::string LineFileText(const Hmapa& map) {
    std::ostringstream os;
    // A new stream takes the global locale, which could bring in decimal commas or digit grouping.
    os.imbue(std::locale::classic());
    os << map;
    return std::move(os).str();
}

std::string ConnectionFileText(const ConnectionTable& table) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    // The first column is the record's index, which is what a non-negative partner in another row
    // refers to.
    for (std::int32_t k = 0; k < table.connectionCount; ++k) {
        const ConnectionRecord& r = table[k];
        os << k << '\t' << r.endPoint.x << '\t' << r.endPoint.y << '\t' << RadiansToGon(r.angle) << '\t' << r.partner
           << '\t' << r.distance << '\t' << r.lineIndex << '\t' << r.partnerLine << "\r\n";
    }
    return std::move(os).str();
}

std::string SavedConnectionFile(const std::string& lineFilePath) {
    const std::string target = OutputTarget(lineFilePath);
    return ConnectionFileName(target == lineFilePath ? lineFilePath : target);
}

void SaveResult(const std::string& lineFilePath, const Hmapa& map, const ConnectionTable& table) {
    const std::string connectionPath = SavedConnectionFile(lineFilePath);
    // Both comparisons are needed: "a.kon" maps to itself, while a link a.car -> data/b.kon
    // clashes only with its target.
    if (connectionPath == lineFilePath || connectionPath == OutputTarget(lineFilePath))
        throw MezorinError(Message(MZ_TEXT("Message",
                                           "cannot save to %1: the connection file would replace the line "
                                           "file; choose a name ending in .car"),
                                   Quoted(lineFilePath)));
    WriteFilesAtomically({{lineFilePath, LineFileText(map)}, {connectionPath, ConnectionFileText(table)}});
}

}  // namespace mz
