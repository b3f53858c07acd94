#pragma once
// The content manifests' line syntax, shared by the content tools: words separated by blanks, a word
// in double quotes may hold blanks, '#' starts a comment.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace manifest {

// The words of a line; nothing when a quote is not closed.
inline std::optional<std::vector<std::string>> words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return std::nullopt;
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

// A whole decimal number within +-100000; nothing otherwise.
inline std::optional<int> small_int(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < -100000 || value > 100000) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace manifest
