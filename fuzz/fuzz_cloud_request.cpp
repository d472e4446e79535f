// Any request the cloud server may receive: the input is split into a method, a path,
// an Authorization header and a body (at the first three newlines). The server answers
// every one with a status and a JSON body, never crashes, and a refused write leaves
// the saved game as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_api.hpp"

using namespace vb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cloud::Db db(":memory:", 1);
    static cloud::Api api(db);
    static bool seeded = [] {
        cloud::Request r{"POST", "/v1/accounts/ann/signin", "Bearer token-of-ann", "{}"};
        return api.Handle(r, 1).status == 201;
    }();
    if (!seeded) std::abort();
    std::string in(reinterpret_cast<const char*>(data), size);
    std::string part[4];
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        size_t nl = in.find('\n', at);
        if (nl == std::string::npos) {
            part[i] = in.substr(at);
            at = in.size();
            break;
        }
        part[i] = in.substr(at, nl - at);
        at = nl + 1;
    }
    part[3] = at < in.size() ? in.substr(at) : std::string();
    cloud::Request r{part[0], part[1], part[2], part[3]};
    const std::string save = "/v1/accounts/ann/saves/Veilbrand_Save";
    cloud::Request get{"GET", save, "Bearer token-of-ann", ""};
    std::string before = api.Handle(get, 1).body;
    cloud::Response out = api.Handle(r, 2);
    if (out.status < 200 || out.status > 599) std::abort();
    if (nlohmann::json::parse(out.body, nullptr, false).is_discarded()) std::abort();
    if (out.status >= 400 && api.Handle(get, 1).body != before) std::abort();
    std::string error;
    cloud::ParseRoute(part[0], part[1], error);
    cloud::BearerToken(part[2], error);
    cloud::ParsePutBody(part[3], error);
    return 0;
}
