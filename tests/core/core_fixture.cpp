/*
 * Holds what the core tests share: one journal per process, temporary folders kept apart by
 * process id and serial number, and a template folder swapped in for a scope and put back
 * afterwards. Nested scopes must end in reverse order.
 */
#include "tests/core/core_fixture.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vb::coretest {

Journal& TheJournal() {
    static Journal j;
    return j;
}

TempDir::TempDir(const std::string& tag) {
    static int serial = 0;
    auto p = std::filesystem::temp_directory_path() /
             ("veilbrand-core-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    path_ = p.string();
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored; an exception leaving a destructor would end
    // the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    auto p = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
}

TemplateDirScope::TemplateDirScope(const std::string& dir) : saved_(TemplateLibrary::Get().directory) {
    TemplateLibrary::Get().directory = dir;
    TemplateLibrary::Get().Clear();
}

TemplateDirScope::~TemplateDirScope() {
    TemplateLibrary::Get().directory = saved_;
    TemplateLibrary::Get().Clear();
}

}  // namespace vb::coretest
