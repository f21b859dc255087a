// Shared helpers of the test programs (temporary working folders, fixtures).
