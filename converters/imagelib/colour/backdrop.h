#pragma once

#include "imagelib/picture.h"

namespace imagelib {

// Makes the part of the picture outside its drawn area transparent, for a target that has a
// palette of at most 256 entries and shows "nothing drawn" only through a transparent index.
// With all 256 indices taken by colours, one is freed: the colour whose merging into its nearest
// other colour changes the picture least (its pixels times the squared distance: a duplicate
// colour first, else a little-used one) gives its pixels to that colour and becomes the
// transparent white. Does nothing when the whole picture is drawn.
void make_backdrop_transparent(IndexedPicture& picture);

} // namespace imagelib
