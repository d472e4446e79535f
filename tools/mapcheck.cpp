// mapcheck: loads every scene of the scene table, validates its objects, checks that
// each map has what play needs and that the hero can get from his start to the exit.
// Exit code 0 when every map passes; 1 with one line per problem otherwise.
//   mapcheck                 every scene of data/scenes.json, and every map file of the
//                            play order built ahead of it (data/scenes/1-N.tmj)
//   mapcheck FILE [LABEL]    one map file
//   mapcheck --sketch FILE   one map file, its route only (no camera, controls or systems yet)
//   mapcheck --stats [FILE [LABEL]]   what each map of the table and ahead of it (or one file) holds and
//                            how long its quickest route is; exit 1 when a map cannot be read
#include <iostream>
#include <string>

#include "app/map_check.hpp"

int main(int argc, char** argv) {
    vb::MapReport r;
    if (argc >= 2 && std::string(argv[1]) == "--stats") {
        std::vector<vb::MapStats> all;
        if (argc >= 3) all.push_back(vb::StatsOfScene(argv[2], argc >= 4 ? argv[3] : argv[2]));
        else all = vb::StatsOfAllMaps();
        bool ok = true;
        for (auto& st : all) {
            std::cout << st.Text();
            ok = ok && st.problem.empty();
        }
        return ok ? 0 : 1;
    }
    if (argc >= 3 && std::string(argv[1]) == "--sketch") {
        r = vb::CheckScene(argv[2], argv[2], true, false);
    } else if (argc >= 2) {
        std::string file = argv[1];
        r = vb::CheckScene(file, argc >= 3 ? argv[2] : file, true);
    } else {
        r = vb::CheckAllScenes();
    }
    for (auto& p : r.problems) std::cout << p.Line() << "\n";
    if (r.problems.empty()) std::cout << "every map passes (" << r.statesSearched << " states searched)\n";
    return r.problems.empty() ? 0 : 1;
}
