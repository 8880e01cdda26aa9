#pragma once

#include <string>
#include <vector>

// QR images of texts, for the ovens' binding codes and the cloud's sharing codes.
namespace TBQrCode {

// Modules of the symbol (true = dark), with a 4-module quiet zone; empty when the text does not fit.
std::vector<std::vector<bool>> matrix(const std::string& text);

// PNG bytes, each module scale pixels wide.
std::string png(const std::string& text, int scale);

// The symbol drawn with Unicode half blocks, two module rows per line, for a terminal.
std::string terminal(const std::string& text);

} // namespace TBQrCode
