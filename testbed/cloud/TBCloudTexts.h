#pragma once

#include <string>

// The service's own texts in the language a request names in its "lang" header, as the real
// service answers: its answers' texts ("msg") and its content (the messages it seeds, its recipe
// book). The Chinese text is the key and the answer for zh_CN, for a missing or unknown language
// and for a text the tables do not hold (a message a test set).
namespace TBCloudTexts {
std::string localised(const std::string& chinese, const std::string& lang);
// The language a request's "lang" names when the cloud serves it, else "zh_CN".
std::string served(const std::string& lang);
} // namespace TBCloudTexts
