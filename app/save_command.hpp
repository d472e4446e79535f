#pragma once
// `veilbrand save ...`: the player's and the tests' window onto the store.
//
//   save show               every stored key and value, one a line, sorted by key
//   save get KEY            the value of a key the game uses (its absent value if unset)
//   save set KEY VALUE      writes a key the game uses, typed as the registry says
//   save export             prints the progress snapshot of the store
//   save import FILE        applies a snapshot text from FILE (one trailing line end allowed)
//   save check              examines the store file without changing it
//   save help               this list
//
// Every form accepts --data-dir DIR (also after the subcommand). Exit codes: 0 done,
// 1 the store could not be written, 2 bad usage or a key the game does not use, 3 bad
// data: a rejected snapshot (nothing changed) or a store file that fails its check.
#include <ostream>
#include <string>
#include <vector>

namespace vb {

int RunSaveCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                   std::ostream& err);

}  // namespace vb
