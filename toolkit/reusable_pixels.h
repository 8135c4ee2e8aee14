#pragma once

#include "pixels/geometry.h"
#include "platform/system/open_file.h"

namespace toolkit {

// Pixels made from one version of a file at one size: the picture on screen, a picture the
// cache keeps, one the worker prepared. They are shown again instead of a read and a decode
// only for a file untouched since (FileIdentity::Untouched: not even its status changed) and
// at the very size they were made at; the picture, the cache, the worker and the view all ask
// this one question.
struct ReusablePixels {
    platform::FileIdentity identity;
    pixels::Size size;

    bool ReusableFor(const platform::FileIdentity& file, pixels::Size wanted) const {
        return identity.Untouched(file) && size == wanted;
    }
};

}  // namespace toolkit
