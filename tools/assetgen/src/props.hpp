// assetgen props: the static tree and rock the game scatters over grass and desert.
//
// Each is a small node hierarchy whose transforms matter (parts placed by their nodes, not baked),
// several primitives and at least two materials, so merging by material has real work to do.
#pragma once

#include "model.hpp"

namespace assetgen {

// A round-crowned tree about 3.6 units tall: two barks and two leaf materials.
ModelDesc build_tree();

// A mossy boulder with two smaller stones beside it: stone, dark stone and moss.
ModelDesc build_rock();

} // namespace assetgen
