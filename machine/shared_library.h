#pragma once

#include <string>

namespace machine {

// A library of the distribution opened by its soname only when a run first
// needs it: linked in, it and what it pulls in were loaded by every run and
// dominated start-up. Each library has a table of the functions used, one
// member per function of the type its own header declares.
class SharedLibrary {
 public:
  // package is the Debian package that brings soname, named when it is missing.
  SharedLibrary(const char* soname, const char* package);

  // Sets fn to the library's function or variable name; one missing makes the
  // whole library unusable.
  template <class F>
  void Bind(F*& fn, const char* name) {
    fn = reinterpret_cast<F*>(Symbol(name));
  }
  bool Usable() const { return error_.empty(); }
  // Why it is not: what failed and the package to install.
  const std::string& Error() const { return error_; }

 private:
  void* Symbol(const char* name);

  const char* soname_;
  const char* package_;
  void* handle_ = nullptr;
  std::string error_;
};

// A function table as loaded once, or why it could not be.
template <class Table>
struct LoadedLibrary {
  Table table;
  std::string error;

  const Table* Get(std::string* why) const {
    if (error.empty()) return &table;
    *why = error;
    return nullptr;
  }
};

// Opens soname and binds every function of its table with bindAll(so, table).
template <class Table, class BindAll>
LoadedLibrary<Table> LoadTable(const char* soname, const char* package, BindAll bindAll) {
  SharedLibrary so(soname, package);
  LoadedLibrary<Table> loaded;
  bindAll(so, loaded.table);
  loaded.error = so.Error();
  return loaded;
}

}  // namespace machine

// Declares the member of a function table for the library function name (or,
// for a variable, its address).
#define TARN_LIBRARY_SLOT(name) decltype(&::name) name = nullptr;

// The bindAll of LoadTable for a table whose functions LIST names.
#define TARN_BIND_SLOT(name) so.Bind(table.name, #name);
#define TARN_BIND_ALL(LIST) [](::machine::SharedLibrary& so, auto& table) { LIST(TARN_BIND_SLOT) }
