#include <cstdio>
int main() { std::puts("gradix-tool"); return 0; }
