// Linked with every object of the support and script libraries and nothing of the layers above
// them: the build fails if one of their objects needs a symbol from a higher layer.
int main() {
  return 0;
}
