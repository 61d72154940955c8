// Named shader parameters of a renderer ("_AnimTime", ...), shared by the renderers that use
// the material. The scene renderer reads the ones it knows; others are carried for the game.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zelvane::platform {

class Material {
public:
    float getFloat(std::string_view name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    void setFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    bool hasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }

private:
    std::map<std::string, float, std::less<>> floats_;
};

}  // namespace zelvane::platform
