// Linked with every object of one layer's library and the libraries below it only (one program
// per library, tests/CMakeLists.txt): the build fails if one of its objects needs a symbol from a
// higher layer.
int main() {
  return 0;
}
