#pragma once
// A shipped language file read line by line, as a translator sees it: the
// keys whose text is empty or only repeats the key (a caption left as the
// component's name), so that a test names each.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace language_file_texts {

struct TFileTexts {
    size_t Keys = 0;
    std::vector<std::string> Placeholders; // "[section] key=text"
};

inline TFileTexts ReadFileTexts(const std::filesystem::path& AFile)
{
    TFileTexts texts;
    std::ifstream in(AFile, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("[")) {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line.starts_with(";"))
            continue;
        ++texts.Keys;
        const std::string key = line.substr(0, equals), text = line.substr(equals + 1);
        if (text.empty() || text == key)
            texts.Placeholders.push_back("[" + section + "] " + line);
    }
    return texts;
}

} // namespace language_file_texts
