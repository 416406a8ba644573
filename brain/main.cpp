#include "brain/declarations.h"

int main() {
  tessel::decl::InitDeclarations();
  return 0;
}
