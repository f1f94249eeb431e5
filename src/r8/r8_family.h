// The R8 family as the commands see it.
#pragma once

#include "showfile/show_family.h"

namespace ustconv::r8 {

// The first letter of the family's show names, in both cases.
inline constexpr std::string_view kShowLetters = "vV";

const ShowFamily& Family();

}  // namespace ustconv::r8
