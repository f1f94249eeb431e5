// The Quill family (Quill and Meridian consoles) as the commands see it.
#pragma once

#include "showfile/show_family.h"

namespace ustconv::quill {

// The first letter of the family's show names, in both cases.
inline constexpr std::string_view kShowLetters = "cC";

const ShowFamily& Family();

}  // namespace ustconv::quill
