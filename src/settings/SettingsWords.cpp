#include "SettingsWords.h"

#include <algorithm>
#include <set>

namespace zrv {

namespace {

const OptionShape* shapeOf(const std::vector<OptionShape>& options, const std::string& name) {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const OptionShape& o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.resize(width, ' ');
    return text + " ";
}

} // namespace

std::vector<std::string> SettingsWords::wordsOf(const OptionShape& shape, const Setting& setting) {
    const std::string option = "--" + setting.key;
    switch (shape.value) {
    case OptionShape::Value::None:
        return {option};
    case OptionShape::Value::Required:
        return {option, setting.value};
    case OptionShape::Value::NextWord:
        if (setting.value.empty())
            return {option};
        return {option, setting.value};
    case OptionShape::Value::Equals:
        return {setting.value.empty() ? option : option + "=" + setting.value};
    }
    return {option};
}

std::vector<SettingsWords::InForce> SettingsWords::split(const std::vector<OptionShape>& options,
                                                         const std::vector<std::string>& args) {
    std::vector<InForce> given;
    const std::string origin = "command line";
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& word = args[k];
        if (word == "--") {
            for (++k; k < args.size(); ++k)
                given.push_back({"", args[k], origin});
            break;
        }
        if (word.size() < 2 || word[0] != '-') {
            given.push_back({"", word, origin});
            continue;
        }
        const bool longForm = word[1] == '-';
        std::string name = word.substr(longForm ? 2 : 1);
        std::string value;
        const auto equals = name.find('=');
        if (longForm && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        } else if (const OptionShape* shape = shapeOf(options, name)) {
            const bool next = k + 1 < args.size();
            if (shape->value == OptionShape::Value::Required && next)
                value = args[++k];
            else if (shape->value == OptionShape::Value::NextWord && next && !args[k + 1].empty() &&
                     args[k + 1][0] != '-')
                value = args[++k];
        }
        given.push_back({name, value, origin});
    }
    return given;
}

SettingsWords::Joined SettingsWords::join(const std::string& program,
                                          const std::vector<OptionShape>& options,
                                          const Groups& groups, const SettingsFile& file,
                                          const std::vector<std::string>& args) {
    Joined joined;
    const std::vector<InForce> given = split(options, args);
    std::set<std::string> named;
    for (const InForce& option : given)
        named.insert(option.name);
    std::set<std::string> overridden = named;
    for (const auto& group : groups) {
        const bool touched = std::any_of(group.begin(), group.end(),
                                         [&](const std::string& n) { return named.count(n) > 0; });
        if (touched)
            overridden.insert(group.begin(), group.end());
    }
    for (const Setting& setting : file.section(program)) {
        const auto bad = [&](const std::string& what) {
            joined.error = "Bad settings " + file.path() + ", line " +
                           std::to_string(setting.line) + ": " + what;
            return joined;
        };
        const OptionShape* shape = shapeOf(options, setting.key);
        if (!shape || setting.key.size() == 1)
            return bad(program + " has no setting \"" + setting.key +
                       "\"; the settings are the options of " + program +
                       " --help, without their dashes.");
        if (shape->value == OptionShape::Value::None && setting.hasValue)
            return bad("\"" + setting.key + "\" is a switch and takes no value.");
        if (shape->value == OptionShape::Value::Required && setting.value.empty())
            return bad("\"" + setting.key + "\" needs a value after it.");
        if (overridden.count(setting.key))
            continue;
        const auto words = wordsOf(*shape, setting);
        joined.words.insert(joined.words.end(), words.begin(), words.end());
        joined.inForce.push_back({setting.key, setting.value,
                                  file.path() + ":" + std::to_string(setting.line), setting.line});
    }
    joined.words.insert(joined.words.end(), args.begin(), args.end());
    joined.inForce.insert(joined.inForce.end(), given.begin(), given.end());
    return joined;
}

std::string SettingsWords::table(const std::string& program,
                                 const std::vector<OptionShape>& options,
                                 const std::vector<InForce>& inForce, const SettingsFile& file) {
    std::string text =
        "Settings of " + program + ", from " +
        (file.path().empty() ? std::string("no settings file (no home folder)") : file.path()) +
        (file.path().empty() || file.exists() ? "" : " (no such file)") + ":\n";
    std::size_t nameWidth = 8;
    std::size_t valueWidth = 9;
    for (const auto& option : options)
        nameWidth = std::max(nameWidth, option.name.size());
    for (const auto& option : inForce)
        valueWidth = std::min<std::size_t>(std::max(valueWidth, option.value.size()), 40);
    const auto row = [&](const std::string& name, const std::string& value,
                         const std::string& origin) {
        text += "  " + padded(name, nameWidth) + padded(value, valueWidth) + origin + "\n";
    };
    for (const auto& option : options) {
        bool set = false;
        for (const auto& given : inForce) {
            if (given.name != option.name)
                continue;
            row(option.name, given.value.empty() ? "on" : given.value, given.origin);
            set = true;
        }
        if (!set)
            row(option.name, option.value == OptionShape::Value::None ? "off" : "-", "default");
    }
    for (const auto& given : inForce)
        if (given.name.empty())
            row("argument", given.value, given.origin);
    return text;
}

} // namespace zrv
