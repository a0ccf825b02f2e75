#include "E2ECase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace brevan::test {

namespace fs = std::filesystem;

std::string ReadCaseFile(const TE2ECase& item, const std::string& name) {
    std::ifstream in(fs::path(item.Folder) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> NonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

std::vector<TE2ECase> FindE2ECases(const std::string& casesFolder) {
    std::vector<TE2ECase> cases;
    if (!fs::is_directory(casesFolder)) return cases;
    for (const auto& entry : fs::directory_iterator(casesFolder)) {
        if (!entry.is_directory()) continue;
        TE2ECase item{entry.path().filename().string(), "", entry.path().string()};
        std::vector<std::string> products = NonBlankLines(ReadCaseFile(item, "products"));
        if (products.empty()) products.push_back("sqlite");
        for (const std::string& product : products) cases.push_back({item.Name, product, item.Folder});
    }
    std::sort(cases.begin(), cases.end(), [](const TE2ECase& a, const TE2ECase& b) {
        return a.Name != b.Name ? a.Name < b.Name : a.Product < b.Product;
    });
    return cases;
}

std::vector<std::string> SplitStatements(const std::string& sql) {
    std::vector<std::string> statements;
    std::string current;
    std::istringstream in(sql);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "--") == 0) continue;
        size_t last = line.find_last_not_of(" \t");
        if (line[last] == ';') {
            current += line.substr(0, last);
            statements.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    if (current.find_first_not_of(" \t\n") != std::string::npos) statements.push_back(current);
    return statements;
}

}  // namespace brevan::test
