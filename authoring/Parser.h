#pragma once
// Recursive descent over the lines of a source: builds the Program (the parsed game) and reports
// syntax errors, going on at the next line after each so that one run finds several.
#include <functional>
#include <optional>
#include <string>

#include "authoring/Ast.h"
#include "authoring/Diagnostics.h"

namespace qm::authoring {

// Loads a file named by INCLUDE (relative to the including file); its number in the
// Diagnostics, or nothing after reporting why not.
using IncludeLoader =
    std::function<std::optional<uint32_t>(const FileName& name, Diagnostics& diagnostics)>;

// Parses the file (and what it includes) into program.
void parseSource(Diagnostics& diagnostics, uint32_t file, Program& program,
                 const IncludeLoader& include);

}  // namespace qm::authoring
