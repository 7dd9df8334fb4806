#pragma once
// Files that carry a photo's name but hold another format, for the tests
// that show such files never reach that format's decoder.
//
//   dir.WriteFile("photos/svg.png", CostlySvg());
//   dir.WriteFile("photos/pdf.png", SmallPdf());

#include <cstdio>
#include <string>
#include <vector>

namespace velto::test {

// An SVG whose rendering takes minutes of CPU: nested uses of blurred
// rectangles, each level drawing the one below ten times.
inline std::string CostlySvg() {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"4000\" height=\"4000\"><defs><filter id=\"b\"><feGaussianBlur stdDeviation=\"90\"/>"
      "</filter><g id=\"l0\"><rect width=\"4000\" height=\"4000\" filter=\"url(#b)\"/></g>";
  for (int level = 1; level <= 4; ++level) {
    svg += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i) svg += "<use xlink:href=\"#l" + std::to_string(level - 1) + "\"/>";
    svg += "</g>";
  }
  return svg + "</defs><use xlink:href=\"#l4\"/></svg>";
}

// A one-page PDF of a filled square, small enough to write by hand.
inline std::string SmallPdf() {
  const std::string content = "0 0 1 rg 0 0 500 500 re f";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 500] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace velto::test
