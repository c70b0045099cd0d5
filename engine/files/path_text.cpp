#include "engine/files/path_text.h"

#include <cstring>
#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The position of the last "\" or "/", or npos.
size_t LastSeparator(std::string_view text)
{
    return text.find_last_of("/\\");
}

} // namespace

std::string Path_Normalize(std::string_view path)
{
    if (path.empty()) return {};
    const bool absolute = IsSeparator(path[0]);
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) ++i;
        size_t end = i;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::string_view part = path.substr(i, end - i);
        i = end;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) out += '/';
        out.append(parts[p]);
    }
    return out.empty() ? std::string(".") : out;
}

std::string Path_MakeAbsolute(std::string_view name, std::string_view folder)
{
    if (!name.empty() && IsSeparator(name[0])) return Path_Normalize(name);
    std::string joined(folder);
    joined += '/';
    joined.append(name);
    return Path_Normalize(joined);
}

bool Path_IsUnder(std::string_view path, std::string_view folder)
{
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.remove_suffix(1);
    if (folder.empty() || path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    if (path.size() == folder.size()) return true;
    return IsSeparator(path[folder.size()]) || folder == "/";
}

std::string Path_RestUnder(std::string_view path, std::string_view folder)
{
    while (folder.size() > 1 && IsSeparator(folder.back())) folder.remove_suffix(1);
    size_t start = folder.size();
    if (start < path.size() && IsSeparator(path[start])) ++start;
    return start < path.size() ? std::string(path.substr(start)) : std::string();
}

std::string Path_ExtractDirectory(const char* name, bool keepSeparator)
{
    if (!name) return {};
    const std::string_view text(name);
    const size_t cut = LastSeparator(text);
    if (cut == std::string_view::npos) return {};
    return std::string(text.substr(0, keepSeparator ? cut + 1 : cut));
}

std::string Filename_GetName(const char* name)
{
    if (!name) return {};
    const std::string_view text(name);
    const size_t cut = LastSeparator(text);
    return std::string(cut == std::string_view::npos ? text : text.substr(cut + 1));
}

std::string Filename_GetExtension(const char* name)
{
    if (!name) return {};
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(dot) : std::string();
}

std::string Filename_GetDrive(const char* name)
{
    if (!name || !name[0] || name[1] != ':') return {};
    return std::string(name, 2);
}

std::string Filename_ChangeExtension(const char* name, const char* ext)
{
    const std::string_view text(name ? name : "");
    const std::string_view extension(ext ? ext : "");
    const size_t dot = text.find_last_of('.');
    std::string out;
    if (dot != std::string_view::npos) {
        out = std::string(text.substr(0, dot));
    } else {
        out = std::string(text);
        if (!extension.empty() && extension[0] != '.') out += '.';
    }
    out.append(extension);
    return out;
}
