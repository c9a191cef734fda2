#pragma once
// The ad network's key: 86 letters and digits. The network refuses any other and keeps the ads off;
// the settings loader refuses one up front, so a bad key is named where it was written.
#include <algorithm>
#include <cctype>
#include <string_view>

namespace house_ads {

inline constexpr size_t kSdkKeyLength = 86;

inline bool ValidSdkKey(std::string_view key) {
  return key.size() == kSdkKeyLength &&
         std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace house_ads
