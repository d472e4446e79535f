#pragma once
// Bad data (a broken map, template, layout or animator file) stops the load with a
// message naming the file, the object and the property.
#include <stdexcept>
#include <string>

namespace vb {

class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string object, std::string property, std::string problem)
        : std::runtime_error(Compose(file, object, property, problem)),
          file_(std::move(file)), object_(std::move(object)), property_(std::move(property)),
          problem_(std::move(problem)) {}
    const std::string& file() const { return file_; }
    const std::string& object() const { return object_; }
    const std::string& property() const { return property_; }
    const std::string& problem() const { return problem_; }

    static std::string Compose(const std::string& file, const std::string& object, const std::string& property,
                               const std::string& problem) {
        std::string s = file.empty() ? std::string("data") : file;
        if (!object.empty()) s += ": object \"" + object + "\"";
        if (!property.empty()) s += ": property \"" + property + "\"";
        return s + ": " + problem;
    }

private:
    std::string file_, object_, property_, problem_;
};

}  // namespace vb
