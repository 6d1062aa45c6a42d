// Parent paths and change-directory completion.
#include "dirwin/paths.h"

#include "dirwin/model.h"

namespace dirwin {

bool IsRootPath(std::string_view path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

std::string ParentPath(std::string_view path) {
  std::string p(path);
  const size_t slash = p.rfind('\\');
  if (slash == std::string::npos) return p;
  // Keeping at least 3 characters saves the root's backslash: in "C:\A" the last backslash is at
  // index 2, so 3 characters stay and give "C:\"; in "C:\A\B" it is at index 4, which gives
  // "C:\A".
  const size_t keep = slash < 3 ? 3 : slash;
  if (keep < p.size()) p.resize(keep);
  return p;
}

bool CompleteChangePath(std::string_view answer, std::string_view current, std::string& completed) {
  const std::string a(answer);
  if (a.size() == 2 && a[1] == ':') {
    completed = a + "\\";
  } else if (!a.empty() && a[0] == '\\') {
    completed = std::string(current.substr(0, 2)) + a;
  } else if (a.size() > 1 && a.compare(0, 2, "..") == 0) {
    const std::string rest = a.substr(2);
    if (!rest.empty() && rest[0] != '\\') return false;
    completed = ParentPath(current);
    // A root parent ends in a backslash and the remainder begins with one, so one of them must go:
    // "..\X" from "C:\A" becomes "C:" plus "\X". A bare ".." keeps the root's backslash.
    if (IsRootPath(completed) && !rest.empty()) completed.pop_back();
    completed += rest;
  } else if (a.size() == 1 || (a.size() > 1 && a[1] != ':')) {
    // A one-character answer is accepted by its size before a[1] is looked at. An empty answer
    // fails both tests and comes out empty from the last branch.
    completed = JoinPath(current, a);
  } else {
    completed = a;
  }
  return true;
}

}  // namespace dirwin
