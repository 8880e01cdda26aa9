#pragma once

#include <string>

// The service's own answer texts ("msg") in the language a request names in its "lang" header,
// as the real service answers. The Chinese text is the key and the answer for zh_CN, for a
// missing or unknown language and for a text the table does not hold (a message a test set).
namespace TBCloudTexts {
std::string localised(const std::string& chinese, const std::string& lang);
}
