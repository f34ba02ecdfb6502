// The viewer's settings a plug-in reads: the language code and the stored
// preferences, set by tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace orvhost {

class Settings {
public:
    // The code ViewerGetLanguage writes, cut to three bytes ("ENU" unless set).
    const std::string& language() const { return language_; }
    void setLanguage(std::string code) { language_ = std::move(code); }

    // The value of (section, key), names matched exactly; its bytes may hold
    // zeros.
    const std::string* preference(const std::string& section, const std::string& key) const {
        auto found = preferences_.find({section, key});
        return found == preferences_.end() ? nullptr : &found->second;
    }
    void setPreference(const std::string& section, const std::string& key, std::string value) {
        preferences_[{section, key}] = std::move(value);
    }
    void removePreference(const std::string& section, const std::string& key) {
        preferences_.erase({section, key});
    }

private:
    std::string language_ = "ENU";
    std::map<std::pair<std::string, std::string>, std::string> preferences_;
};

}  // namespace orvhost
