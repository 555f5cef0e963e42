// Links every object of manager_core without QtWidgets; it is built, never run.
int main()
{
    return 0;
}
